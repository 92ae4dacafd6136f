// lyrena-portal-chooser against a fake portal (tests/host/fake_portal.cpp) on
// a private bus of its own: what it asks, what it prints, how it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// The process's own environment, copied by cleanEnvironment as the base for every child it starts.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// How long any step may take before the test calls it hung.
constexpr int kTimeoutMs = 10000;

// Gives an empty string when the file is missing or cannot be opened.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Splits PATH on ':' and returns the first entry holding an executable `name`, or "" when none
// does. When PATH is unset it searches /usr/bin and /bin. The `<=` visits a trailing empty entry
// too, which is tried as "/name".
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// The test's environment without any bus of the machine, plus `extra`.
std::vector<std::string> cleanEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        // A prefix test (rfind at 0). Dropping the session bus address, the runtime folder and the
        // display keeps the children from reaching any bus of the machine.
        if (s.rfind("DBUS_", 0) == 0 || s.rfind("XDG_RUNTIME_DIR=", 0) == 0 || s.rfind("DISPLAY=", 0) == 0) continue;
        env.push_back(s);
    }
    // In a sanitizer build a leak must not pass for exit 1 (cancelled).
    if (!std::getenv("LSAN_OPTIONS")) env.push_back("LSAN_OPTIONS=exitcode=70");
    // Appended after the copy, so a variable in `extra` comes after any variable of the same name
    // kept from the test's environment.
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Starts a program with stdout and stderr on the given descriptors.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int out, int err) {
    // The pointers point into `args` and `env`, which stay alive until execve has taken them.
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = fork();
    // In the child, stdout and stderr are replaced by the given descriptors. Exit 127 marks a
    // program that could not be executed. The parent keeps its copies of the descriptors, and the
    // callers close them.
    if (pid == 0) {
        dup2(out, 1);
        dup2(err, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Exit status, or -1 for a signal, or -2 after the timeout (then killed).
int waitExit(pid_t pid, int timeoutMs = kTimeoutMs) {
    // Polls every 10 ms without blocking. After the deadline it kills with SIGKILL and reaps the
    // child, so no zombie is left behind.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads one byte at a time so nothing past the newline is taken from the pipe. It stops at a
// newline, end of file, a read error or 10 s without data, and returns what it has without the
// newline.
std::string readLine(int fd) {
    std::string line;
    char c;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, kTimeoutMs) == 1 && read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// Rereads the whole file every 20 ms, 500 times in all, because the fake portal writes its log
// while the chooser runs.
bool waitForText(const std::string& path, const std::string& text) {
    for (int waited = 0; waited < kTimeoutMs; waited += 20) {
        if (slurp(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A pid of 0 or less means nothing is running. Resetting it to -1 lets TearDown and the next
// startPortal call stop without signalling or waiting twice.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

struct ChooserRun {
    int status;
    std::string out, err;
};

// Index 4 is the empty folder value, replaced by a real folder in the save test.
const std::vector<std::string> kSaveArgs = {
    "save",     "--title",   "Save project to file...", "--folder", "", "--name", "Round.qlp", "--filter",
    "Project files (*.qlp)", "*.qlp", "*.QLP", "--filter", "All files", "*", "--parent", "x11:1c00007"};

class PortalChooser : public testing::Test {
protected:
    // A session bus of the test's own on a socket at dir_/run/bus. Because the socket is named bus
    // under run, a chooser given XDG_RUNTIME_DIR=dir_/run finds it there. The policy lets any
    // client own any name, so the fake portal can take the portal's name.
    void SetUp() override {
        std::string daemon = findProgram("dbus-daemon");
        if (daemon.empty()) GTEST_SKIP() << "dbus-daemon is not installed";
        char pattern[] = "/tmp/lyrena-portal-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ + "/run");
        std::ofstream(dir_ + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>unix:path="
            << dir_ << "/run/bus</listen>\n  <auth>EXTERNAL</auth>\n"
            << "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        int busLog = ::open((dir_ + "/bus.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // --nofork keeps the daemon under the spawned pid so that stop() ends it.
        // --print-address=1 writes the address to the pipe, and the daemon's stderr goes to
        // bus.log for the failure message.
        bus_ = spawn({daemon, "--config-file=" + dir_ + "/bus.conf", "--nofork", "--print-address=1"},
                     cleanEnvironment({}), fds[1], busLog);
        // Closing the write end in the parent lets readLine see end of file if the daemon dies
        // before printing.
        close(fds[1]);
        close(busLog);
        address_ = readLine(fds[0]);
        close(fds[0]);
        ASSERT_FALSE(address_.empty()) << "the private bus did not start: " << slurp(dir_ + "/bus.log");
        log_ = dir_ + "/portal.log";
    }

    void TearDown() override {
        stop(portal_);
        stop(bus_);
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Each case gets a fresh fake portal and an empty log, so the log holds only that case's
    // requests. The portal prints "ready" on stdout, and the test waits for it so that no chooser
    // asks before the portal answers.
    void startPortal(const std::string& mode, const std::string& uri = "") {
        stop(portal_);
        fs::remove(log_);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::vector<std::string> args = {LYRENA_FAKE_PORTAL, log_, mode};
        if (!uri.empty()) args.push_back(uri);
        // Descriptor 2 passes the test's own stderr to the portal.
        portal_ = spawn(args, cleanEnvironment({"DBUS_SESSION_BUS_ADDRESS=" + address_}), fds[1], 2);
        close(fds[1]);
        std::string line = readLine(fds[0]);
        close(fds[0]);
        ASSERT_EQ(line, "ready") << "the fake portal did not start";
    }

    // Starts the chooser without waiting, with stdout and stderr going to files that are truncated
    // on each start. The termination test needs the pid while the chooser runs.
    pid_t startChooser(std::vector<std::string> args, const std::vector<std::string>& env) {
        args.insert(args.begin(), LYRENA_PORTAL_CHOOSER);
        int out = ::open((dir_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open((dir_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = spawn(args, cleanEnvironment(env), out, err);
        close(out);
        close(err);
        return pid;
    }

    // Only the private bus's address is given. The machine's bus variables are already dropped by
    // cleanEnvironment.
    ChooserRun run(const std::vector<std::string>& args) { return run(args, {"DBUS_SESSION_BUS_ADDRESS=" + address_}); }
    ChooserRun run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        int status = waitExit(startChooser(args, env));
        return {status, slurp(dir_ + "/stdout"), slurp(dir_ + "/stderr")};
    }

    std::string dir_, address_, log_;
    pid_t bus_ = -1, portal_ = -1;
};

// %20 and %23 in the answered URI must come out as a space and '#'. The log shows each option the
// chooser sent. current_folder goes as a byte string ending in a NUL, written \0 in the log.
TEST_F(PortalChooser, SaveAsksWithEveryOptionAndPrintsTheDecodedPath) {
    startPortal("choose", "file:///tmp/My%20Songs/Round%231.qlp");
    std::vector<std::string> args = kSaveArgs;
    args[4] = dir_ + "/songs";
    ChooserRun r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "/tmp/My Songs/Round#1.qlp\n");
    EXPECT_EQ(slurp(log_),
              "method=SaveFile\n"
              "parent=\"x11:1c00007\"\n"
              "title=\"Save project to file...\"\n"
              "current_filter=(\"Project files (*.qlp)\", [(0, \"*.qlp\"), (0, \"*.QLP\")])\n"
              "current_folder=b\"" +
                  dir_ +
                  "/songs\\0\"\n"
                  "current_name=\"Round.qlp\"\n"
                  "filters=[(\"Project files (*.qlp)\", [(0, \"*.qlp\"), (0, \"*.QLP\")]), (\"All files\", [(0, "
                  "\"*\")])]\n"
                  "handle_token=valid\n"
                  "modal=true\n");
}

// Open takes no suggested name; a relative folder is made absolute.
TEST_F(PortalChooser, OpenAsksWithoutNameOrFilters) {
    startPortal("choose", "file://localhost/tmp/a.qlp");
    // --name is accepted for open but not sent. The relative folder is resolved against the
    // working directory, which the child inherits from the test.
    ChooserRun r = run({"open", "--title", "Open", "--name", "ignored.qlp", "--folder", "songs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "/tmp/a.qlp\n");
    EXPECT_EQ(slurp(log_), "method=OpenFile\nparent=\"\"\ntitle=\"Open\"\ncurrent_folder=b\"" +
                               fs::current_path().string() + "/songs\\0\"\nhandle_token=valid\nmodal=true\n");
}

// Exit 0 with the decoded path, or 1 with nothing on stdout. Exit 1 covers a cancel, a portal that
// goes away, a scheme other than file, a host other than local, a cut-off escape, a non-hex
// escape, and escapes that decode to a newline or a NUL. Exit 3 means no file chooser answered.
TEST_F(PortalChooser, AnswersBecomeExitCodes) {
    struct Case {
        const char* mode;
        const char* uri;
        int status;
        const char* out;
    } cases[] = {
        {"choose", "file:///tmp/a%20b.qlp", 0, "/tmp/a b.qlp\n"},
        // A request path of the portal's own, answered after the reply.
        {"other-path", "file:///tmp/late.qlp", 0, "/tmp/late.qlp\n"},
        {"cancel", "", 1, ""},
        {"vanish", "", 1, ""},
        {"choose", "https://example.org/a.qlp", 1, ""},
        {"choose", "file://elsewhere/tmp/a.qlp", 1, ""},
        {"choose", "file:///tmp/a%2", 1, ""},
        {"choose", "file:///tmp/a%zz.qlp", 1, ""},
        {"choose", "file:///tmp/a%0Ab.qlp", 1, ""},
        {"choose", "file:///tmp/a%00b.qlp", 1, ""},
        {"no-chooser", "", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.uri);
        startPortal(c.mode, c.uri);
        ChooserRun r = run({"open", "--title", "Open"});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// Exit 3 lets the caller fall back to another chooser; no bus is ever started
// for us where none is set.
TEST_F(PortalChooser, WithoutPortalOrBusItSaysNoPortal) {
    // No portal is started here. The cases are a live bus with no portal, a socket path that does
    // not exist, a runtime folder without a bus but with a display set, and no variables at all.
    fs::create_directory(dir_ + "/empty");
    const std::vector<std::string> envs[] = {
        {"DBUS_SESSION_BUS_ADDRESS=" + address_},
        {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_ + "/none"},
        {"XDG_RUNTIME_DIR=" + dir_ + "/empty", "DISPLAY=:99"},
        {},
    };
    for (const auto& env : envs) {
        SCOPED_TRACE(env.empty() ? "no variables" : env[0]);
        ChooserRun r = run({"open", "--title", "Open"}, env);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The chooser must not have started a bus of its own in the runtime folder it was given.
    EXPECT_FALSE(fs::exists(dir_ + "/empty/bus"));
}

// Without DBUS_SESSION_BUS_ADDRESS the per-user bus in XDG_RUNTIME_DIR is used.
TEST_F(PortalChooser, FindsTheBusInTheRuntimeFolder) {
    startPortal("choose", "file:///tmp/b.qlp");
    // No bus address is given, so the chooser can only reach the bus through the socket at
    // dir_/run/bus that SetUp created.
    ChooserRun r = run({"save", "--title", "Save"}, {"XDG_RUNTIME_DIR=" + dir_ + "/run"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "/tmp/b.qlp\n");
}

// The editor closing ends the chooser: the dialog is taken down with it.
TEST_F(PortalChooser, TerminatedItClosesTheRequest) {
    // In hold mode the portal never answers. The test waits for the request in the log before
    // SIGTERM, so there is a request to close, and the log must then show it closed.
    startPortal("hold");
    pid_t pid = startChooser({"open", "--title", "Open"}, {"DBUS_SESSION_BUS_ADDRESS=" + address_});
    ASSERT_TRUE(waitForText(log_, "method=OpenFile"));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitExit(pid), 1);
    EXPECT_TRUE(waitForText(log_, "closed /org/freedesktop/portal/desktop/request/")) << slurp(log_);
    EXPECT_EQ(slurp(dir_ + "/stdout"), "");
}

// Each case must fail on its arguments alone, with exit 2, an empty stdout and the usage line,
// even without any bus. The cases cover an unknown mode, a missing or valueless title, a filter
// with no patterns, malformed parents, an unknown option, and a title or name whose bytes are not
// valid UTF-8.
TEST(PortalChooserUsage, BadArgumentsExitTwo) {
    const std::vector<std::string> cases[] = {
        {},
        {"view", "--title", "T"},
        {"open"},
        {"open", "--title"},
        {"open", "--title", "T", "--filter", "Songs"},
        {"open", "--title", "T", "--filter", "Songs", "--parent", "x11:1c"},
        {"open", "--title", "T", "--parent", "0x1c"},
        {"open", "--title", "T", "--parent", "x11:"},
        {"open", "--title", "T", "--parent", "x11:12g"},
        {"open", "--title", "T", "--bogus"},
        {"open", "--title", "Caf\xe9"},
        {"save", "--title", "T", "--name", "a\xff.qlp"},
    };
    // This test has no fixture, so it makes its own folder for the output files and removes it at
    // the end.
    char pattern[] = "/tmp/lyrena-portal-usage-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        std::vector<std::string> argv = {LYRENA_PORTAL_CHOOSER};
        argv.insert(argv.end(), args.begin(), args.end());
        int out = ::open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = spawn(argv, cleanEnvironment({}), out, err);
        close(out);
        close(err);
        EXPECT_EQ(waitExit(pid), 2);
        EXPECT_EQ(slurp(dir + "/out"), "");
        EXPECT_NE(slurp(dir + "/err").find("usage: lyrena-portal-chooser open|save"), std::string::npos);
    }
    fs::remove_all(dir);
}

}  // namespace
