#include "platform/file_chooser_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// A chooser prints one path; anything longer is not an answer.
constexpr size_t kMaxOutput = 64 * 1024;

}  // namespace

bool programInPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string folders(path);
    size_t begin = 0;
    while (begin <= folders.size()) {
        size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        // An empty entry is the current folder.
        const std::string candidate = end == begin ? "./" + name : folders.substr(begin, end - begin) + "/" + name;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        begin = end + 1;
    }
    return false;
}

bool CFileChooserProcess::start(const std::vector<std::string>& argv) {
    if (pid > 0 || argv.empty()) return false;
    output.clear();
    int fds[2];
    // Close-on-exec on both ends: the child gets the write end only as its
    // stdout, through the dup below; no other child of the host inherits it.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The chooser's toolkit chatter stays out of the host's log.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors the host opened without close-on-exec stay with the host.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // Only the parent's end is non-blocking: clear it on the child's end.
    int flags = ::fcntl(fds[1], F_GETFL);
    if (flags >= 0) ::fcntl(fds[1], F_SETFL, flags & ~O_NONBLOCK);

    pid_t child = -1;
    const int rc = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    pid = child;
    pipeFd = fds[0];
    return true;
}

void CFileChooserProcess::readOutput() {
    if (pipeFd < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFd, buffer, sizeof buffer);
        if (n > 0) {
            if (output.size() < kMaxOutput) output.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) closePipe();  // end of output
        return;                   // EAGAIN: nothing more for now
    }
}

void CFileChooserProcess::closePipe() {
    if (pipeFd >= 0) ::close(pipeFd);
    pipeFd = -1;
}

CFileChooserProcess::State CFileChooserProcess::poll(std::string& path) {
    if (pid <= 0) return kIdle;
    readOutput();
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == 0) return kRunning;
    // Reaped, or lost to a host that ignores SIGCHLD (ECHILD: no status;
    // the output alone tells).
    const bool exitedWell = r == pid ? (WIFEXITED(status) && WEXITSTATUS(status) == 0) : errno == ECHILD;
    exitStatus = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid = -1;
    readOutput();  // what the child wrote just before it ended
    closePipe();
    const bool tooLong = output.size() >= kMaxOutput;
    std::string line = output.substr(0, output.find('\n'));
    output.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!exitedWell || tooLong || line.empty()) return kCancelled;
    path = line;
    return kChosen;
}

void CFileChooserProcess::cancel() {
    if (pid > 0) {
        // A chooser gets a moment to close its window (the portal's runs in
        // another process) before it is killed.
        ::kill(pid, SIGTERM);
        for (int wait = 0; wait < 30; ++wait) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            ::usleep(10000);
        }
    }
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }
    closePipe();
    output.clear();
}

}  // namespace platform
