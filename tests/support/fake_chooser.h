// A stand-in for a desktop file chooser (zenity, kdialog): a shell script
// put first in PATH that records its arguments and its process id, then
// answers what the test wrote into its answer file: a path (printed, exit
// 0), "cancel" (exit 1) or "wait" (sleeps until killed).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace xtest {

class FakeChooser {
public:
    FakeChooser(const std::string& folder, const char* program = "zenity") : dir(folder) {
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        const std::string script = dir + "/" + program;
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$@\" > \"" << dir << "/args\"\n"
                                 "echo $$ > \"" << dir << "/pid\"\n"
                                 "for fd in /proc/$$/fd/*; do echo \"${fd##*/}\"; done > \"" << dir << "/fds\"\n"
                                 "answer=$(cat \"" << dir << "/answer\" 2>/dev/null)\n"
                                 "case \"$answer\" in\n"
                                 "  cancel) exit 1 ;;\n"
                                 "  wait) exec sleep 60 ;;\n"
                                 "  *) printf '%s\\n' \"$answer\" ;;\n"
                                 "esac\n";
        ::chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        ::setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
        ::setenv("LYRENA_FILE_DIALOG", program, 1);
    }
    ~FakeChooser() {
        ::setenv("PATH", oldPath.c_str(), 1);
        ::unsetenv("LYRENA_FILE_DIALOG");
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    FakeChooser(const FakeChooser&) = delete;
    FakeChooser& operator=(const FakeChooser&) = delete;

    void answer(const std::string& text) const { std::ofstream(dir + "/answer") << text << "\n"; }
    std::vector<std::string> lines(const char* file) const {
        std::ifstream in(dir + "/" + file);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    std::vector<std::string> arguments() const { return lines("args"); }
    pid_t pid() const {
        auto l = lines("pid");
        return l.empty() ? -1 : pid_t(std::atol(l[0].c_str()));
    }
    const std::string dir;

private:
    std::string oldPath;
};

}  // namespace xtest
