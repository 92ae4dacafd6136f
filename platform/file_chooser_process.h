// A desktop file chooser (zenity, kdialog) run as a child process, so that
// the host's thread never waits for the user: start() spawns it with its
// output on a pipe, poll() (from the editor's timer) collects the answer
// without blocking, cancel() ends it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// True when PATH names an executable file of that name.
bool programInPath(const std::string& name);

class CFileChooserProcess {
public:
    enum State {
        kIdle,       // nothing started, or the answer was taken
        kRunning,
        kChosen,     // exited 0 and printed a path
        kCancelled,  // exited otherwise, printed nothing, or was killed
    };

    CFileChooserProcess() = default;
    ~CFileChooserProcess() { cancel(); }
    CFileChooserProcess(const CFileChooserProcess&) = delete;
    CFileChooserProcess& operator=(const CFileChooserProcess&) = delete;

    // Runs argv[0] (looked up in PATH) with stdin from /dev/null and stdout
    // into a pipe; false when one is running or it cannot be spawned.
    bool start(const std::vector<std::string>& argv);
    bool isRunning() const { return pid > 0; }

    // Never blocks. While the child runs: kRunning. Once it ended: kChosen
    // with path (the first line it printed) or kCancelled, then kIdle.
    State poll(std::string& path);

    // The exit status of the last child that ended (-1: killed, unknown).
    int lastExitStatus() const { return exitStatus; }

    // Ends (SIGTERM, then SIGKILL after 0.3 s) and reaps a running child;
    // its answer is dropped.
    void cancel();

private:
    void readOutput();
    void closePipe();

    pid_t pid = -1;
    int pipeFd = -1;
    int exitStatus = -1;
    std::string output;
};

}  // namespace platform
