// Installation-folder paths and the debug log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "files/debug.h"
#include "files/global_data.h"
#include "files/o_system.h"
#include "tests/support/file_text.h"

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
    EXPECT_EQ(testfile::text(log), before + "first line\nsecond 2\n") << "appended, one line each";
}

TEST(InstallationFolder, AMissingDocumentIsReported) {
    COSystem os;
    std::string log = std::string(globalData().installFolder) + "Debug.txt";
    std::string before = testfile::text(log);
    EXPECT_FALSE(os.openDocument("/nonexistent/Manual.pdf"));
    EXPECT_EQ(testfile::text(log), before + "Document >/nonexistent/Manual.pdf< not found\n");
}
