// The staff roll on a fake music clock: line timing, a start in the past, the refused files,
// the end command, the skip rules, the fade and the cases that could hang the roll.
#include "script/title/staff_roll.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "scene/process/process_stack.h"
#include "tests/script/script_test_host.h"
#include "vlib/registry_settings.h"

namespace {

StaffMusicClock fakeClock;
StaffMusicClock FakeClock() { return fakeClock; }
StaffKeys fakeKeys;
StaffKeys FakeKeys() { return fakeKeys; }

struct Record {
  int32_t command;
  int32_t value;
  char align = 'C';
  std::string text = {};
};

std::string RollFile(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) {
    std::string b(kStaffRollRecordSize, '\0');
    std::memcpy(b.data(), &r.command, 4);
    std::memcpy(b.data() + 4, &r.value, 4);
    b[8] = r.align;
    std::memcpy(b.data() + 9, r.text.data(), r.text.size());
    out += b;
  }
  return out;
}

class StaffRoll : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    fakeClock = StaffMusicClock{0, true};
    fakeKeys = StaffKeys{};
    SetStaffMusicClock(FakeClock);
    SetStaffKeyReader(FakeKeys);
  }
  void TearDown() override {
    while (StaffProcess) StaffProcess->Release();
    ClearStaffRolls();
    StaffRollSkip = 0;
    SetStaffMusicClock(nullptr);
    SetStaffKeyReader(nullptr);
    ScriptHostTest::TearDown();
  }

  // A roll whose fonts are stand-ins of fixed heights (no device in the tests).
  std::unique_ptr<CStaffRoll> Roll(const std::vector<Record>& records, bool* loaded) {
    auto roll = std::make_unique<CStaffRoll>();
    for (double& height : roll->line_height) height = 30.0;
    const std::string bytes = RollFile(records);
    *loaded = roll->LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return roll;
  }
};

TEST_F(StaffRoll, ALineInTheMiddleOfTheStripEntersAndLeavesInTimeWithTheMusic) {
  bool loaded = false;
  // T = 500 + 30 + 470 = 1000; the line sits at T / 2.
  auto roll = Roll({{0, 1000}, {1, 60000}, {100, 500}, {12, 0, 'L', "Director"}, {101, 470}}, &loaded);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(roll->pending_lines.size(), 1u);
  const StaffRollLine& line = roll->pending_lines.front();
  EXPECT_DOUBLE_EQ(line.start, 31000.0);
  EXPECT_DOUBLE_EQ(line.end, 31000.0 + 60000.0 * 1440.0 / 1000.0);
  EXPECT_EQ(line.font, 2);
  EXPECT_DOUBLE_EQ(roll->end_time, 61000.0);

  roll->Advance(30999.0);
  EXPECT_TRUE(roll->shown_lines.empty());
  roll->Advance(31000.0);
  EXPECT_EQ(roll->shown_lines.size(), 1u);
  roll->Advance(117400.0);
  EXPECT_TRUE(roll->shown_lines.empty());
}

TEST_F(StaffRoll, AStartInThePastShortensTheScroll) {
  fakeClock.ms = 2000;
  bool loaded = false;
  auto roll = Roll({{0, 500}, {1, 60000}, {12, 0, 'C', "a"}, {101, 970}}, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(roll->music_origin, 2000u);
  EXPECT_DOUBLE_EQ(roll->pending_lines.front().start, 0.0);
  EXPECT_DOUBLE_EQ(roll->end_time, 58500.0);
}

TEST_F(StaffRoll, TheClockFollowsTheMusicNeverBackwardsAndStopsAtTheEnd) {
  fakeClock.ms = 5000;
  bool loaded = false;
  auto roll = Roll({{0, 5000}, {1, 1000}, {101, 30}}, &loaded);
  ASSERT_TRUE(loaded);
  fakeClock.ms = 5400;
  EXPECT_DOUBLE_EQ(roll->Clock(), 400.0);
  fakeClock = StaffMusicClock{0, false};  // the song stopped: no wrap to four billion
  EXPECT_DOUBLE_EQ(roll->Clock(), 0.0);
  roll->extra_time = 5000.0;
  EXPECT_DOUBLE_EQ(roll->Clock(), 1000.0) << "never beyond the end time";
}

TEST_F(StaffRoll, BadFilesAreRefusedAndBadRecordsLogged) {
  bool loaded = true;
  ClearLog();
  auto empty = std::make_unique<CStaffRoll>();
  EXPECT_FALSE(empty->LoadBytes(reinterpret_cast<const uint8_t*>("x"), 264));
  EXPECT_NE(LogText().find("SSRData load error(size:264 265)"), std::string::npos);
  Roll({{0, 0}, {1, 1000}, {101, 0}}, &loaded);
  EXPECT_FALSE(loaded) << "a strip of height 0";

  ClearLog();
  auto roll = Roll({{0, 0}, {1, 1000}, {12, 0, 'X', "odd"}, {7, 0}, {22, 0, 'C', "no_such_picture"}, {101, 10},
                    {101, 10}},
                   &loaded);
  ASSERT_TRUE(loaded);
  const std::string log = LogText();
  EXPECT_NE(log.find("EndingData Error!"), std::string::npos);
  EXPECT_NE(log.find("staffroll visual load error(no_such_picture)"), std::string::npos);
  EXPECT_NE(log.find("font time error(50.000000 - 40.000000)"), std::string::npos);
  EXPECT_DOUBLE_EQ(roll->end_time, 1000.0) << "a mismatched end still ends at t0 + D";
}

TEST_F(StaffRoll, ARollWithoutAnEndCommandStillEnds) {
  bool loaded = false;
  auto roll = Roll({{0, 0}, {1, 2000}, {12, 0, 'C', "a"}}, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_DOUBLE_EQ(roll->end_time, 2000.0);
}

TEST_F(StaffRoll, TheFirstRollCannotBeSkippedTheNextCanAndFadesInFourSeconds) {
  DeleteSettingValue(L"main", kUserSettingsRoot, "StaffSkip");
  program_.write("data/roll.dat", RollFile({{0, 0}, {1, 100000}, {12, 0, 'C', "a"}, {101, 970}}));
  ASSERT_TRUE(BeginStaffroll("roll", true));
  EXPECT_EQ(StaffRollSkip, 0u);
  uint32_t stored = 0;
  ASSERT_TRUE(ReadSetting(L"main", kUserSettingsRoot, "StaffSkip", &stored, sizeof stored, nullptr));
  EXPECT_EQ(stored, 1u);
  fakeKeys = StaffKeys{true, true};
  StaffProcess->update(1.0);
  EXPECT_EQ(StaffFadeTime, DBL_MAX) << "Esc is ignored on the first roll";
  EXPECT_DOUBLE_EQ(StaffRolls.front()->extra_time, 1.0) << "and so is Ctrl";
  StaffProcess->Release();

  ASSERT_TRUE(BeginStaffroll("roll", false));
  EXPECT_EQ(StaffRollSkip, 1u);
  StaffProcess->update(0.3);
  EXPECT_DOUBLE_EQ(StaffRolls.front()->extra_time, 3000.0) << "ten times as fast, in milliseconds";
  EXPECT_DOUBLE_EQ(StaffFadeTime, 3.0) << "the fade also runs ten times as fast";
  ASSERT_NE(StaffProcess, nullptr);
  StaffProcess->update(0.1);
  EXPECT_EQ(StaffProcess, nullptr) << "the fade is over and the process gone";
  EXPECT_TRUE(StaffRolls.empty());
}

TEST_F(StaffRoll, TheFadeCoversTheScreenInTheBackgroundColour) {
  StaffDarkScreen = 1;
  StaffFadeTime = 2.0;
  EXPECT_EQ(StaffFadeColour(), 0x7F000000u);
  StaffDarkScreen = 0;
  StaffFadeTime = 4.0;
  EXPECT_EQ(StaffFadeColour(), 0xFFFFFFFFu);
  StaffFadeTime = DBL_MAX;
}

TEST_F(StaffRoll, WithoutMusicTheRollFollowsRealTime) {
  program_.write("data/roll.dat", RollFile({{0, 0}, {1, 3000}, {12, 0, 'C', "a"}, {101, 970}}));
  fakeClock = StaffMusicClock{0, false};
  ASSERT_TRUE(BeginStaffroll("roll", true));
  StaffProcess->update(1.5);
  EXPECT_DOUBLE_EQ(StaffRolls.front()->Clock(), 1500.0);
  ASSERT_TRUE(StaffRolls.front()->Clock() < StaffRolls.front()->end_time);
  StaffProcess->update(2.0);
  EXPECT_DOUBLE_EQ(StaffRolls.front()->Clock(), 3000.0);
}

TEST_F(StaffRoll, AFileThatCannotBeLoadedLeavesAnEmptyRollThatFadesOut) {
  ClearLog();
  EXPECT_FALSE(BeginStaffroll("absent", true));
  EXPECT_NE(LogText().find("staffroll begin error(new CStaffRoll)"), std::string::npos);
  ASSERT_NE(StaffProcess, nullptr);
  EXPECT_TRUE(StaffRolls.empty());
  StaffFinished = 1;  // what its draw reports with no roll
  StaffProcess->update(4.0);
  EXPECT_EQ(StaffProcess, nullptr);
}

}  // namespace
