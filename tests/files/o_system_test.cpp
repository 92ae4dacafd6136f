// Installation-folder paths and the debug log.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>

#include "files/debug.h"
#include "files/global_data.h"
#include "files/o_system.h"
#include "tests/support/file_text.h"

namespace {

// What was appended to the log since `before`: the other test of this
// program may be writing to the same log at the same time, so each line
// is looked for in order rather than the whole tail compared.
bool appendedInOrder(const std::string& now, const std::string& before, std::initializer_list<const char*> lines) {
    if (now.compare(0, before.size(), before) != 0) return false;
    size_t at = before.size();
    for (const char* line : lines) {
        const std::string whole = std::string(line) + "\n";
        const size_t found = now.find(whole, at);
        if (found == std::string::npos || (found > 0 && now[found - 1] != '\n')) return false;
        at = found + whole.size();
    }
    return true;
}

}  // namespace

TEST(InstallationFolder, PathsAndTheDebugLogLiveInTheInstallationFolder) {
    std::string folder = globalData().installFolder;
    ASSERT_EQ(folder.back(), '/');
    COSystem os;
    EXPECT_EQ(std::string(os.path("Debug.txt")), folder + "Debug.txt");
    EXPECT_EQ(std::string(os.path("Data/Factory.phd")), folder + "Data/Factory.phd");

    std::string log = folder + "Debug.txt";
    std::string before = testfile::text(log);
    CDebug::line("first line");
    CDebug::format("second %d", 2);
    EXPECT_TRUE(appendedInOrder(testfile::text(log), before, {"first line", "second 2"})) << "appended, one line each";
}

TEST(InstallationFolder, AMissingDocumentIsReported) {
    COSystem os;
    std::string log = std::string(globalData().installFolder) + "Debug.txt";
    std::string before = testfile::text(log);
    EXPECT_FALSE(os.openDocument("/nonexistent/Manual.pdf"));
    EXPECT_TRUE(appendedInOrder(testfile::text(log), before, {"Document >/nonexistent/Manual.pdf< not found"}));
}
