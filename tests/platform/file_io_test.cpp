// Files replaced safely and read whole: what is refused, what a failed
// write leaves behind (nothing but the previous file), and the reasons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/file_size_limit.h"

namespace fs = std::filesystem;

namespace {

// One folder per test: ctest runs them side by side.
fs::path freshFolder() {
    // The folder lies below XDG_CONFIG_HOME and is named after the running test, for example
    // .../file-io-test/AFailedWriteKeepsThePreviousFile, so no two tests share files.
    fs::path dir = fs::path(std::getenv("XDG_CONFIG_HOME")) / "file-io-test" /
                   testing::UnitTest::GetInstance()->current_test_info()->name();
    // Removing it first clears whatever an earlier run left, so namesIn later lists only files
    // made by this run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Binary mode returns the bytes unchanged. A file that cannot be opened leaves the stream
    // failed, which yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// when put returns.
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Only the named files remain: no temporary file is left behind.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Sorting makes the listing independent of directory order, so it can be compared with a
    // sorted literal.
    std::sort(names.begin(), names.end());
    return names;
}

bool replace(const fs::path& target, const std::string& text, std::string& why) {
    platform::ReplacingFile f;
    // The && chain stops at the first failing step. why is read in every case, so the caller also
    // gets the reason when open itself failed.
    bool ok = f.open(target.string()) && f.write(text.data(), text.size()) && f.commit();
    why = f.why();
    return ok;
}

}  // namespace

TEST(ReplacingFile, ReplacesARegularFileWholeKeepingItsPermissions) {
    fs::path dir = freshFolder();
    std::string why;
    ASSERT_TRUE(replace(dir / "new.txt", "first", why)) << why;
    EXPECT_EQ(contents(dir / "new.txt"), "first");

    put(dir / "old.txt", "the previous text, longer than the new one");
    // Gives the file a mode that differs from what a newly created file would get, so that keeping
    // it is visible after the replacement.
    chmod((dir / "old.txt").c_str(), 0640);
    // The new text is shorter than the old one, and contents compares the whole file, so no tail
    // of the previous text may survive.
    ASSERT_TRUE(replace(dir / "old.txt", "second", why)) << why;
    EXPECT_EQ(contents(dir / "old.txt"), "second");
    struct stat st {};
    ASSERT_EQ(stat((dir / "old.txt").c_str(), &st), 0);
    // Masking with 07777 drops the file-type bits and compares only the permission and special
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Seeking back rewrites in place (a WAV header after its data), across
    // the write buffer's size.
    platform::ReplacingFile f;
    ASSERT_TRUE(f.open((dir / "big.bin").string()));
    // At 200000 bytes the block exceeds the write buffer, so the seek has to reach data that was
    // already flushed.
    std::string block(200000, 'x');
    ASSERT_TRUE(f.write(block.data(), block.size()));
    ASSERT_TRUE(f.seek(3));
    // Writing 4 bytes at offset 3 overwrites bytes 3 to 6, giving "xxxHEADx" at the start, and
    // leaves the size at 200000.
    ASSERT_TRUE(f.write("HEAD", 4));
    ASSERT_TRUE(f.commit()) << f.why();
    std::string big = contents(dir / "big.bin");
    ASSERT_EQ(big.size(), block.size());
    EXPECT_EQ(big.substr(0, 8), "xxxHEADx");
    // Only the three targets are listed, which shows that no temporary file was left beside them.
    EXPECT_EQ((std::vector<std::string>{"big.bin", "new.txt", "old.txt"}), namesIn(dir));
}

TEST(ReplacingFile, RefusesWhatIsNotARegularFileAndSaysWhy) {
    fs::path dir = freshFolder();
    put(dir / "target.txt", "kept");
    // "link" points to an existing regular file, so a check that followed links would accept it.
    // Its refusal shows the link itself is examined.
    fs::create_symlink(dir / "target.txt", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    struct Case {
        fs::path target;
        std::string reason;
    } cases[] = {
        {dir / "link", "it is a symbolic link"},
        {dir / "dangling", "it is a symbolic link"},
        {dir / "fifo", "it is a named pipe"},
        {dir / "folder", "it is a folder"},
        {"/dev/null", "it is a device"},
        {dir / "missing" / "x.txt", "No such file or directory"},
        {"", "no file name"},
    };
    for (const Case& c : cases) {
        std::string why;
        // A fresh ReplacingFile per case, so one refusal cannot carry over into the next.
        EXPECT_FALSE(replace(c.target, "new", why)) << c.target;
        EXPECT_EQ(why, c.reason) << c.target;
    }
    // None of the refused targets was touched: the file behind the link keeps its text and each
    // special entry keeps its type.
    EXPECT_EQ(contents(dir / "target.txt"), "kept");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_EQ((std::vector<std::string>{"dangling", "fifo", "folder", "link", "target.txt"}), namesIn(dir));

    // A target that turns into a link while the file is written is not
    // replaced either.
    platform::ReplacingFile f;
    ASSERT_TRUE(f.open((dir / "late").string()));
    ASSERT_TRUE(f.write("x", 1));
    // The link appears only after open and write succeeded, so the refusal can only come from a
    // check made at commit.
    fs::create_symlink(dir / "target.txt", dir / "late");
    EXPECT_FALSE(f.commit());
    EXPECT_EQ(f.why(), "it is a symbolic link");
    EXPECT_TRUE(fs::is_symlink(dir / "late"));
    // The link's target is unchanged, so commit wrote nothing through the link.
    EXPECT_EQ(contents(dir / "target.txt"), "kept");
}

TEST(ReplacingFile, AFailedWriteKeepsThePreviousFile) {
    fs::path dir = freshFolder();
    put(dir / "song.wav", "the previous song");
    std::string why;
    {
        FileSizeLimit limit(100000);
        // Buffered writes fail when they reach the disk: at the latest on
        // commit, which then reports the system's reason.
        platform::ReplacingFile f;
        ASSERT_TRUE(f.open((dir / "song.wav").string()));
        // 150000 bytes exceed the 100000 passed to the limit, and the test expects the EFBIG
        // message as the reason.
        std::string block(150000, 'y');
        // The result is ignored: the write may still succeed while the data sits in the buffer.
        f.write(block.data(), block.size());
        EXPECT_FALSE(f.commit());
        why = f.why();
    }
    EXPECT_EQ(why, std::strerror(EFBIG));
    EXPECT_EQ(contents(dir / "song.wav"), "the previous song");
    // Only song.wav remains, so the failed commit removed its temporary file.
    EXPECT_EQ((std::vector<std::string>{"song.wav"}), namesIn(dir));

    // An abandoned file leaves nothing either.
    {
        platform::ReplacingFile f;
        ASSERT_TRUE(f.open((dir / "song.wav").string()));
        // The object is destroyed at the closing brace without commit.
        ASSERT_TRUE(f.write("half", 4));
    }
    EXPECT_EQ(contents(dir / "song.wav"), "the previous song");
    EXPECT_EQ((std::vector<std::string>{"song.wav"}), namesIn(dir));
}

TEST(ReadWholeFile, ReadsEverythingOrSaysWhy) {
    fs::path dir = freshFolder();
    put(dir / "small", std::string(70000, 'z'));
    std::vector<uint8_t> bytes;
    std::string why;
    // A file of exactly the limit (70000 bytes) is accepted, so the limit is inclusive.
    ASSERT_TRUE(platform::readWholeFile((dir / "small").string(), 70000, bytes, why));
    EXPECT_EQ(bytes.size(), 70000u);
    // One byte less than the file's size makes the read fail. The reason names that limit, and
    // bytes is left empty, not half filled.
    EXPECT_FALSE(platform::readWholeFile((dir / "small").string(), 69999, bytes, why));
    EXPECT_EQ(why, "larger than 69999 bytes");
    EXPECT_TRUE(bytes.empty());
    // Passing the test folder itself gives the same folder reason that ReplacingFile uses.
    EXPECT_FALSE(platform::readWholeFile(dir.string(), 100, bytes, why));
    EXPECT_EQ(why, "it is a folder");
    EXPECT_FALSE(platform::readWholeFile((dir / "missing").string(), 100, bytes, why));
    EXPECT_EQ(why, "No such file or directory");
}
