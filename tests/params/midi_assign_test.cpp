/*
 * Tests the table that binds MIDI controllers to parameter addresses, each address being a group
 * and an entry within it. All of the table is static state shared by every CMIDIAssign, so the
 * fixture restores the defaults before and after each test, keeping one test's assignments out of
 * the next. The tests cover the default bindings, direct assignment and its refusals, learning
 * through an instance's apply, the byte form with damaged and short input, and saving and loading
 * through a temporary file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "params/midi_assign.h"
#include "params/pi_base.h"

namespace {

struct AssignTable : ::testing::Test {
    void SetUp() override { CMIDIAssign::setDefaults(); }
    void TearDown() override { CMIDIAssign::setDefaults(); }
};

TEST_F(AssignTable, DefaultsAssignTheVoiceControllers) {
    EXPECT_EQ(CMIDIAssign::groupOf(11), 0);
    EXPECT_EQ(CMIDIAssign::entryOf(11), kVoiceBright);
    EXPECT_EQ(CMIDIAssign::entryOf(52), kVoiceDetune);
    EXPECT_EQ(CMIDIAssign::groupOf(19), 0);
    EXPECT_EQ(CMIDIAssign::entryOf(19), 0);
    // -1 is the group of a controller that is bound to nothing.
    EXPECT_EQ(CMIDIAssign::groupOf(7), -1);
    EXPECT_EQ(CMIDIAssign::find(kGroupVoice, kVoiceBright), 11);
}

TEST_F(AssignTable, AssignForgetFindAndRefusal) {
    // Controller numbers 128 and above are refused and leave the address unbound; -1 is accepted
    // as the way to unbind it.
    EXPECT_FALSE(CMIDIAssign::assign(kGroupVoice, kVoiceVolume, 200));
    EXPECT_FALSE(CMIDIAssign::assign(kGroupVoice, kVoiceVolume, 128));
    EXPECT_EQ(CMIDIAssign::find(kGroupVoice, kVoiceVolume), -1);
    EXPECT_TRUE(CMIDIAssign::assign(kGroupVoice, kVoiceVolume, 7));
    // Assigning an address that is already bound moves it, so controller 7 is free afterwards.
    EXPECT_TRUE(CMIDIAssign::assign(kGroupVoice, kVoiceVolume, 9));  // moves: the address keeps one controller
    EXPECT_EQ(CMIDIAssign::find(kGroupVoice, kVoiceVolume), 9);
    EXPECT_EQ(CMIDIAssign::groupOf(7), -1);
    EXPECT_TRUE(CMIDIAssign::assign(kGroupVoice, kVoiceVolume, -1));
    EXPECT_EQ(CMIDIAssign::find(kGroupVoice, kVoiceVolume), -1);
}

TEST_F(AssignTable, LearningTwiceKeepsBothAndOtherGroupsMoveNothing) {
    CMIDIAssign a;
    // learn arms the instance; the next apply with a controller binds that controller to the armed
    // address and returns the voice entry it set.
    a.learn(kGroupVoice, kVoiceVolume);
    EXPECT_EQ(a.apply(0, 7, 10, nullptr), kVoiceVolume);
    a.learn(kGroupVoice, kVoiceVolume);
    EXPECT_EQ(a.apply(0, 8, 10, nullptr), kVoiceVolume);
    EXPECT_EQ(CMIDIAssign::groupOf(7), 0);
    // After learning twice, both 7 and 8 answer for the address, and find reports 7.
    EXPECT_EQ(CMIDIAssign::find(kGroupVoice, kVoiceVolume), 7);
    a.learn(kGroupMixer, kMixerLevel);
    // A controller bound to a group other than the voice group still gets bound (group 1), but
    // apply returns -1 because no voice entry moves.
    EXPECT_EQ(a.apply(0, 9, 100, nullptr), -1);
    EXPECT_EQ(CMIDIAssign::groupOf(9), 1);
    EXPECT_EQ(a.apply(0, 3, 100, nullptr), -1) << "unassigned";
}

TEST_F(AssignTable, FileRoundTripDropsBadEntriesAndShortFilesKeepTheRest) {
    // Going by the offsets below, group words for the controllers start at byte 0 and entry words
    // at byte 256, two bytes per controller, low byte first: controller 41 is at 82 and 256 + 82.
    uint8_t bytes[CMIDIAssign::kFileSize];
    CMIDIAssign::assign(kGroupVoice, kVoiceBandLevels + 92, 40);
    CMIDIAssign::writeBytes(bytes);
    // Damage: controller 41 to entry 600, controller 42 to entry -3.
    bytes[256 + 82] = 600 & 0xFF, bytes[256 + 83] = 600 >> 8, bytes[82] = 0, bytes[83] = 0;
    bytes[256 + 84] = 0xFD, bytes[256 + 85] = 0xFF, bytes[84] = 0, bytes[85] = 0;
    // Defaults are restored first, so what follows shows only what the bytes bring back.
    CMIDIAssign::setDefaults();
    CMIDIAssign::readBytes(bytes, CMIDIAssign::kFileSize);
    EXPECT_EQ(CMIDIAssign::find(kGroupVoice, kVoiceBandLevels + 92), 40);
    // Entries 600 and -3 fall outside the table, so those controllers read back unbound, while
    // controller 40 and the default binding of controller 11 survive.
    EXPECT_EQ(CMIDIAssign::groupOf(41), -1);
    EXPECT_EQ(CMIDIAssign::groupOf(42), -1);
    EXPECT_EQ(CMIDIAssign::entryOf(11), kVoiceBright);

    // A file of 4 bytes sets the groups of controllers 0 and 1 only.
    uint8_t shortFile[4] = {0, 0, 0xFF, 0xFF};
    // Only the first two group words are present: controller 0 gets group 0 and controller 1 gets
    // 0xFFFF, read as -1; the rest of the table keeps its earlier state.
    CMIDIAssign::readBytes(shortFile, 4);
    EXPECT_EQ(CMIDIAssign::groupOf(0), 0);
    EXPECT_EQ(CMIDIAssign::groupOf(11), 0);
    EXPECT_EQ(CMIDIAssign::entryOf(11), kVoiceBright);

    // TempDir ends in a separator, so the name can be appended directly.
    std::string path = testing::TempDir() + "qsmidi_test.qsm";
    CMIDIAssign::setDefaults();
    CMIDIAssign::assign(kGroupVoice, kVoiceEqMidQ, 3);
    ASSERT_TRUE(CMIDIAssign::save(path.c_str()));
    CMIDIAssign::setDefaults();
    EXPECT_TRUE(CMIDIAssign::load(path.c_str()));
    EXPECT_EQ(CMIDIAssign::find(kGroupVoice, kVoiceEqMidQ), 3);
    // A missing file makes load return false.
    EXPECT_FALSE(CMIDIAssign::load((path + ".missing").c_str()));
    std::remove(path.c_str());
}

}  // namespace
