// The undo history: snapshots in files of the instance's own prefix, undo
// restoring all eight lists or none, and the files cleaned up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "files/cu_file.h"
#include "score/sequencer.h"
#include "score/sq_undo.h"

namespace fs = std::filesystem;

namespace {

// The number of event lists a sequencer holds; every helper below walks all of them, so a state
// means every list at once.
constexpr int kLists = CSequencer::kParts;

// All lists in their stored form: equal bytes, equal scores.
std::vector<uint8_t> stored(const CSQEventList* lists) {
    // The sizes are summed first so the buffer is exactly as long as all lists written back to
    // back into the memory-backed file. Two states compare equal only if every list writes the
    // same bytes in the same order.
    uint32_t size = 0;
    for (int i = 0; i < kLists; ++i) size += lists[i].storedSize();
    std::vector<uint8_t> bytes(size);
    CUFile f;
    f.attachMemory(bytes.data(), bytes.size());
    for (int i = 0; i < kLists; ++i) lists[i].write(f);
    return bytes;
}

// Edit number n: a note of its own in part n % 8, so every state differs.
void edit(CSQEventList* lists, int n) {
    // Notes are spaced 4000 apart so no edit lands on another's time. For example, n = 9 puts a
    // note at 36000 with pitch 49. A failed ASSERT here only returns from this helper, so the
    // caller runs on with the test marked failed.
    const float t = float(n) * 4000;
    ASSERT_TRUE(lists[n % kLists].insertNote(t, t, 40 + n % 40));
}

// The buffer is sized from the file before reading, and a short read is reported as a failure.
std::vector<uint8_t> readFile(const fs::path& p) {
    std::vector<uint8_t> bytes(fs::file_size(p));
    std::FILE* f = std::fopen(p.c_str(), "rb");
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return bytes;
}

void writeFile(const fs::path& p, const std::string& text) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The id of a process that has ended.
pid_t deadProcess() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Each test gets a folder of its own under XDG_STATE_HOME, which must be set. The folder is named
// after the test and removed before and after, so leftovers from a crashed run cannot change a
// result.
class Undo : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(std::getenv("XDG_STATE_HOME")) / ("undo-test-" + std::string(test->name()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // The trailing slash is the form open() takes.
    std::string path() const { return folder.string() + "/"; }
    // Names are sorted so comparisons against a listed vector do not depend on directory order; a
    // missing folder gives an empty list.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

}  // namespace

TEST_F(Undo, LoadEditSnapshotUndoReturnsTheLoadedSong) {
    CSequencer song;
    for (int n = 0; n < 5; ++n) edit(song.lists, n);
    std::vector<uint8_t> bytes(song.storedSize());
    CUFile out;
    out.attachMemory(bytes.data(), bytes.size());
    song.write(out);

    CSequencer seq;
    // The history is opened before the song is read, and the read leaves exactly one step: the
    // loaded state.
    ASSERT_TRUE(seq.undoHistory.open(path()));
    CUFile in;
    in.attachMemory(static_cast<const void*>(bytes.data()), bytes.size());
    ASSERT_TRUE(seq.read(in));
    const auto loaded = stored(seq.lists);
    EXPECT_EQ(seq.undoHistory.count(), 1);
    EXPECT_FALSE(seq.undo()) << "right after loading there is nothing to undo";
    EXPECT_EQ(stored(seq.lists), loaded);

    // A gesture that changed nothing leaves no step behind.
    seq.commitUndo();
    EXPECT_EQ(seq.undoHistory.count(), 1);

    edit(seq.lists, 9);
    // A note added and another deleted, then one commit: both changes make a single step.
    seq.lists[0].deleteNote(seq.lists[0].head());
    seq.markChanged();
    seq.commitUndo();
    EXPECT_EQ(seq.undoHistory.count(), 2);
    ASSERT_NE(stored(seq.lists), loaded);
    EXPECT_TRUE(seq.undo());
    EXPECT_EQ(stored(seq.lists), loaded);
    EXPECT_FALSE(seq.undo());
    EXPECT_EQ(stored(seq.lists), loaded);
}

// States is indexed by edit number, so states[0] is the loaded state and states[20] the last edit.
TEST_F(Undo, OlderStepsComeBackInTurnAndNeverANewerOne) {
    // Twenty snapshots after the loaded one: sixteen are kept, so fifteen
    // undos step back through them and the sixteenth finds nothing.
    auto lists = std::make_unique<CSQEventList[]>(kLists);
    std::vector<std::vector<uint8_t>> states;
    CSQUndo undo;
    ASSERT_TRUE(undo.open(path()));
    undo.loaded(lists.get(), kLists);
    states.push_back(stored(lists.get()));
    for (int n = 1; n <= 20; ++n) {
        edit(lists.get(), n);
        undo.markChanged();
        undo.snapshot(lists.get(), kLists);
        states.push_back(stored(lists.get()));
    }
    // Twenty-one states were snapshotted, but the history holds no more than its slot count.
    EXPECT_EQ(undo.count(), CSQUndo::kSlots);
    for (int step = 1; step <= 15; ++step) {
        ASSERT_TRUE(undo.undo(lists.get(), kLists)) << step;
        // After undo number s the lists must equal states[20 - s]: undo 1 gives states[19], undo
        // 15 gives states[5].
        ASSERT_EQ(stored(lists.get()), states[size_t(20 - step)]) << "after undo " << step;
    }
    EXPECT_FALSE(undo.undo(lists.get(), kLists));
    EXPECT_EQ(stored(lists.get()), states[5]);

    // Snapshots after going back continue from the restored state.
    edit(lists.get(), 40);
    undo.markChanged();
    undo.snapshot(lists.get(), kLists);
    EXPECT_TRUE(undo.undo(lists.get(), kLists));
    EXPECT_EQ(stored(lists.get()), states[5]);
}

// With the loaded state and sixteen steps, the slots have wrapped, so the next snapshot goes into
// slot 1 over step 1.
TEST_F(Undo, ASnapshotThatCannotBeWrittenLeavesNoOlderOneInItsSlot) {
    auto lists = std::make_unique<CSQEventList[]>(kLists);
    CSQUndo undo;
    ASSERT_TRUE(undo.open(path()));
    undo.loaded(lists.get(), kLists);
    auto step = [&](int n) {
        edit(lists.get(), n);
        undo.markChanged();
        undo.snapshot(lists.get(), kLists);
    };
    for (int n = 1; n <= 16; ++n) step(n);  // every slot written, slot 1 holds step 1
    ASSERT_EQ(undo.nextSlot(), 1);
    // A folder where the snapshot is written first makes the next one fail.
    fs::create_directories(folder / (std::string(undo.prefix()) + "new") / "in-the-way");
    step(17);
    // The failed snapshot keeps the change pending, so it is not lost as if saved.
    EXPECT_TRUE(undo.isChanged());
    fs::remove_all(folder / (std::string(undo.prefix()) + "new"));
    step(18);
    const auto now = stored(lists.get());
    // Had the failed write left step 1 in slot 1, this undo could jump back to that much older
    // score.
    EXPECT_FALSE(undo.undo(lists.get(), kLists)) << "step 1 must not come back";
    EXPECT_EQ(stored(lists.get()), now);
}

// Each case spoils the loaded state's snapshot in slot 0, the one undo would restore. After the
// failed undo the history must drop back to one step, with slot 1's file removed.
TEST_F(Undo, ADamagedOrMissingSnapshotLeavesTheScoreAsItIs) {
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>& bytes);
        bool remove;
    } cases[] = {
        {"missing", [](std::vector<uint8_t>&) {}, true},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, false},
        {"cut in half", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, false},
        {"last byte missing", [](std::vector<uint8_t>& b) { b.pop_back(); }, false},
        {"a byte too many", [](std::vector<uint8_t>& b) { b.push_back(0); }, false},
        {"garbage",
         [](std::vector<uint8_t>& b) {
             // The bytes are computed from their index, so the content has no structure yet is the
             // same on every run.
             for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 2654435761u >> 13);
         },
         false},
        // The first lists read well, a later one is broken: none may apply.
        {"last list broken", [](std::vector<uint8_t>& b) { b[b.size() - 4] = 97; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lists = std::make_unique<CSQEventList[]>(kLists);
        for (int n = 0; n < 12; ++n) edit(lists.get(), n);
        CSQUndo undo;
        ASSERT_TRUE(undo.open(path()));
        undo.loaded(lists.get(), kLists);
        edit(lists.get(), 20);
        undo.markChanged();
        undo.snapshot(lists.get(), kLists);
        const auto edited = stored(lists.get());

        // Slot 0 holds the snapshot taken by loaded().
        const fs::path base = undo.slotPath(0);
        auto bytes = readFile(base);
        c.damage(bytes);
        if (c.remove) {
            fs::remove(base);
        } else {
            std::FILE* f = std::fopen(base.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        EXPECT_FALSE(undo.undo(lists.get(), kLists));
        EXPECT_EQ(stored(lists.get()), edited);
        EXPECT_EQ(undo.count(), 1);
        EXPECT_EQ(undo.nextSlot(), 1);
        EXPECT_FALSE(fs::exists(undo.slotPath(1)));
        // The score as it is becomes the next step.
        undo.snapshot(lists.get(), kLists);
        EXPECT_EQ(undo.count(), 2);
    }
}

// Each open claims the lowest free prefix and writes a marker holding "UNDO", the process id and a
// newline. Snapshots go into the prefix plus a two-digit slot number.
TEST_F(Undo, InstancesClaimTheirOwnPrefixesAndLeaveNothingBehind) {
    CSQEventList lists[kLists];
    for (int n = 0; n < 3; ++n) edit(lists, n);
    {
        CSQUndo a, b;
        ASSERT_TRUE(a.open(path()));
        ASSERT_TRUE(b.open(path()));
        EXPECT_STREQ(a.prefix(), "i00tmp");
        EXPECT_STREQ(b.prefix(), "i01tmp");
        const auto marker = readFile(folder / "i00tmp");
        EXPECT_EQ(std::string(marker.begin(), marker.end()), "UNDO" + std::to_string(getpid()) + "\n");
        for (CSQUndo* u : {&a, &b}) {
            u->loaded(lists, kLists);
            u->markChanged();
            u->snapshot(lists, kLists);
        }
        // Each instance has its marker, slot 00 from loaded() and slot 01 from the snapshot.
        EXPECT_EQ(files(), (std::vector<std::string>{"i00tmp", "i00tmp00", "i00tmp01", "i01tmp", "i01tmp00",
                                                     "i01tmp01"}));
        {
            CSQUndo c;
            ASSERT_TRUE(c.open(path()));
            EXPECT_STREQ(c.prefix(), "i02tmp");
        }
        // reset(true) gives up a's prefix while b still holds i01tmp, so d takes the lowest free
        // one.
        a.reset(true);
        CSQUndo d;  // a's prefix is free again
        ASSERT_TRUE(d.open(path()));
        EXPECT_STREQ(d.prefix(), "i00tmp");
    }
    // The destructors removed every marker and slot file, c's included.
    EXPECT_EQ(files(), std::vector<std::string>{});

    // A folder that cannot be made keeps the history closed.
    writeFile(folder / "file", "");
    CSQUndo closed;
    // The path runs through a regular file, so the folder cannot be created.
    EXPECT_FALSE(closed.open(path() + "file/Undo/"));
    closed.markChanged();
    closed.snapshot(lists, kLists);
    EXPECT_EQ(files(), std::vector<std::string>{"file"});
}

// The marker of an ended process is reclaimed along with its leftover slot and "new" files. A
// marker with no process id is kept and its prefix skipped, so b passes over i00tmp to i02tmp and
// gets i03tmp.
TEST_F(Undo, TheMarkerOfAnEndedProcessIsTakenOver) {
    fs::create_directories(folder);
    writeFile(folder / "i00tmp", "UNDO" + std::to_string(deadProcess()) + "\n");
    writeFile(folder / "i00tmp00", "old");
    writeFile(folder / "i00tmp15", "old");
    writeFile(folder / "i00tmpnew", "old");
    // This process is alive, so the prefix counts as held although no instance here opened it.
    writeFile(folder / "i01tmp", "UNDO" + std::to_string(getpid()) + "\n");  // running
    writeFile(folder / "i02tmp", "UNDO");                                       // owner unknown: kept

    CSQUndo a, b;
    ASSERT_TRUE(a.open(path()));
    EXPECT_STREQ(a.prefix(), "i00tmp");
    EXPECT_EQ(files(), (std::vector<std::string>{"i00tmp", "i01tmp", "i02tmp"}));
    const auto marker = readFile(folder / "i00tmp");
    EXPECT_EQ(std::string(marker.begin(), marker.end()), "UNDO" + std::to_string(getpid()) + "\n");
    ASSERT_TRUE(b.open(path()));
    EXPECT_STREQ(b.prefix(), "i03tmp");
}
