// The user's folders follow the XDG variables, falling back below the home
// folder when a variable is unset, empty or relative.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"

namespace {

// Sets or (with nullptr) unsets a variable for the test's scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old, had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (had)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::string previous;
    bool had = false;
};

}  // namespace

TEST(Paths, StateAndUserFoldersFollowTheirVariables) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* state;
        const char* user;
    } cases[] = {
        {"/x", "/h", "/x/lyrena/", "/x/lyrena/"},
        {"/x/", "/h", "/x/lyrena/", "/x/lyrena/"},
        {nullptr, "/h", "/h/.local/state/lyrena/", "/h/.config/lyrena/"},
        {"", "/h", "/h/.local/state/lyrena/", "/h/.config/lyrena/"},
        {"relative", "/h", "/h/.local/state/lyrena/", "/h/.config/lyrena/"},
        {nullptr, nullptr, "/tmp/lyrena/", "/tmp/lyrena/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(no home)"));
        ScopedVariable home("HOME", c.home), state("XDG_STATE_HOME", c.xdg), config("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(platform::stateFolder(), c.state);
        EXPECT_EQ(platform::userFolder(), c.user);
    }
}
