// The battle debug console on typed text: the floor jump, the dump's first line and its turn
// counts, the level words, the player's gauge words, the radar words, "win" and the exact log
// lines.
#include "battle/debug/debug_console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/act/orders/actors/movement_orders.h"
#include "battle/act/orders.h"
#include "battle_records/devil_skills.h"
#include "battle/debug/floor_summary.h"
#include "battle_records/floor_records.h"
#include "battle_records/game_mode_state.h"
#include "battle/stratum/grid.h"
#include "battle/turn/turn_step.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "data/sections/saving_switch.h"
#include "tests/battle/io/battle_io_fixture.h"
#include "vlib/log.h"

namespace battle_debug_console_test {

using velkor::battle::run_debug_command;

// Types words into a fake shell and checks what one pass of run_debug_command does with them. Type
// fills the text, sets the Applications key and marks the input fresh; the pass then answers
// whether the battle ends, while its traces are read from the log lines, sound effects, latest
// result and game variables. Much of that state is shared by the whole process, so SetUp and
// TearDown save and restore the mode and the saving switch, and remove the installed callbacks.
constexpr std::uint32_t kApplicationsKey = 0x5D;

// Fields not set here stay zero. Type flags of 0 print as type:normal, while the 0x0300 of record
// 13 adds pre_boss and last.
velkor::info::floorinf_t Floor(std::int32_t key, std::int32_t level, std::uint16_t number,
                               std::uint16_t type_flags) {
  auto record = game_tables::Zeroed<velkor::info::floorinf_t>();
  record.id = key;
  record.level = level;
  record.floor_no = number;
  record.floor_flags = type_flags;
  return record;
}

class DebugConsoleTest : public battle_test::BattleIoFixture {
 protected:
  // Record 12 is absent on purpose, so a jump to 12 has to go on to 13. Record 1005 lies in the
  // next thousand, where a jump from floor 5 must not land.
  DebugConsoleTest() {
    Write<velkor::info::floorinf_t>(
        "btFloor", {Floor(5, 3, 1, 0), Floor(11, 4, 2, 0), Floor(13, 6, 3, 0x0300), Floor(1005, 9, 4, 0)});
  }
  // The battle stands on record 5 and waits for a command, the state in which words are accepted.
  // The old mode and switch are copied before the mode is reset, or TearDown would put back the
  // wrong values.
  void SetUp() override {
    BattleIoFixture::SetUp();
    saved_mode_ = velkor::battle::game_mode_state();
    saved_switch_ = velkor::data::saving_switch();
    velkor::battle::game_mode_state() = {};
    velkor::battle::install_debug_log([this](const std::string& line) { lines_.push_back(line); });
    system_->floor_state->floor = velkor::info::find_floorinf(5);
    system_->floor_state->floor_key = 5;
    player_ = AddRealPlayer({2, 1});
    node_->command_wait = true;
  }
  // The log callback captures this fixture and the sweep of the win test captures a local counter,
  // so both are taken out before their targets can be called after they are gone.
  void TearDown() override {
    velkor::battle::install_debug_log({});
    velkor::battle::install_enemy_sweep({});
    velkor::battle::game_mode_state() = saved_mode_;
    velkor::data::saving_switch() = saved_switch_;
    BattleIoFixture::TearDown();
  }
  // Types the text with the Applications key held or not and runs one console pass.
  bool Type(const char* text, bool applications = true) {
    fakes_.shell.type(text);
    fakes_.input.keys[kApplicationsKey] = applications;
    // A pass over input that is not fresh does nothing, so the mark is set again for each typed
    // text.
    state_.fresh = true;
    return run_debug_command(*node_, state_);
  }
  // The line expected while record 5 is current and no turn has been taken: serial, floor and
  // level are that record's 5, 1 and 3. The difficulty is empty in these tests.
  std::string Summary(const char* prefix) {
    return std::string(prefix) +
           "\tserial:5 floor:1 level:3 type:normal style:Normal difficulty: turn:pc0:ex0:en0";
  }

  // What the installed log callback received; tests clear it between words to look at one word's
  // lines.
  std::vector<std::string> lines_;
  velkor::battle::game_mode_state_t saved_mode_;
  std::int32_t saved_switch_ = 0;
  std::shared_ptr<velkor::battle::unit::player_unit_t> player_;
};

TEST_F(DebugConsoleTest, TwelveFJumpsToTheNextRecordOfTheThousand) {
  EXPECT_TRUE(Type("abc12f"));
  EXPECT_EQ(lines_,
            (std::vector<std::string>{"@12F", Summary("before"),
                                      "after \tserial:13 floor:3 level:6 type:normal:pre_boss:last"}));
  // The jump leaves the key of the floor it found, 13 and not the typed 12, in variable 33. Result
  // 4 with 0x80000001 is the same ending that the word next gives.
  EXPECT_EQ(velkor::data::get_signed(33), 13);
  EXPECT_EQ(velkor::data::latest_result().result, 4);
  EXPECT_EQ(static_cast<std::uint32_t>(velkor::data::latest_result().value), 0x80000001u);
  EXPECT_FALSE(state_.fresh);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  EXPECT_EQ(fakes_.shell.typed[0], '\0');
}

// A refused jump plays se003, logs nothing and leaves the result at -1, so the battle goes on.
TEST_F(DebugConsoleTest, AJumpIsRefusedOutsideTheModesAndTheThousand) {
  struct Case {
    std::int32_t mode;
    const char* typed;
  };
  // The first case fails on mode 2 alone, since the same text jumps in mode 0. The second asks for
  // 1000 from floor 5, and must fail although record 1005 exists. The third has twenty digits,
  // more than 64 bits can hold, and must not wrap round to a floor that exists.
  for (const Case& c : {Case{2, "12f"}, Case{0, "1000F"}, Case{0, "99999999999999999999f"}}) {
    velkor::battle::game_mode_state().mode = c.mode;
    fakes_.shell.effects.clear();
    EXPECT_FALSE(Type(c.typed)) << c.typed;
    EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"})) << c.typed;
    EXPECT_EQ(velkor::data::latest_result().result, -1) << c.typed;
  }
  EXPECT_TRUE(lines_.empty());
}

// Neither a zero nor a missing number counts as a jump, so the text stays in the buffer for the
// words tested after it.
TEST_F(DebugConsoleTest, ZeroFAndABareFGoOnToTheOtherWords) {
  for (const char* typed : {"0f", "xf"}) {
    EXPECT_FALSE(Type(typed)) << typed;
    EXPECT_STREQ(fakes_.shell.typed, typed) << "nothing fired";
  }
  // The log word behind 0f still fires, which shows that the pass did not stop at the f.
  EXPECT_FALSE(Type("0flog"));
  ASSERT_FALSE(lines_.empty());
  EXPECT_EQ(lines_[0], Summary("@LOG"));
}

TEST_F(DebugConsoleTest, LogFiresInAnyCaseAndMustBeTypedWholeAgain) {
  EXPECT_FALSE(Type("typed before LoG"));
  ASSERT_GE(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], Summary("@LOG"));
  // The rule is 25 dashes, and with the carriage return and line feed that makes the 27 characters
  // compared.
  EXPECT_EQ(lines_[1].substr(0, 27), "-------------------------\r\n");
  lines_.clear();
  // The last letter of the word alone must not bring the dump up again.
  EXPECT_FALSE(Type("g"));
  EXPECT_TRUE(lines_.empty());
  EXPECT_TRUE(state_.fresh) << "the dump leaves the input to the pass";
}

// The value goes with the result: esc and out leave 0, next and lose leave 0x80000001.
TEST_F(DebugConsoleTest, TheEndingWordsSetTheirResultsAndEndTheBattle) {
  struct Case {
    const char* word;
    std::int32_t result;
    std::uint32_t value;
    const char* line;
  };
  for (const Case& c : {Case{"esc", 1, 0, "@ESC"}, Case{"out", 2, 0, "@OUT"},
                        Case{"NEXT", 4, 0x80000001u, "@NEXT"}, Case{"lose", 3, 0x80000001u, "@LOSE"}}) {
    velkor::data::latest_result() = {};
    // The case before has decided the result, and a decided result blocks further words, so it
    // goes back to -1 before the next word is typed.
    velkor::data::latest_result().result = -1;
    lines_.clear();
    EXPECT_TRUE(Type(c.word)) << c.word;
    EXPECT_EQ(velkor::data::latest_result().result, c.result) << c.word;
    EXPECT_EQ(static_cast<std::uint32_t>(velkor::data::latest_result().value), c.value) << c.word;
    EXPECT_EQ(lines_, (std::vector<std::string>{Summary(c.line)})) << c.word;
  }
  EXPECT_FALSE(Type("esc")) << "a decided result closes the gate";
}

// With the Applications key up, uu does nothing at first and stays in the buffer. Once lvu has
// been typed with the key held, both uu and nn work without it.
TEST_F(DebugConsoleTest, ShortLevelWordsWorkOnlyAfterLvuOrLvd) {
  EXPECT_FALSE(Type("uu", false));
  EXPECT_STREQ(fakes_.shell.typed, "uu");
  EXPECT_FALSE(Type("lvu"));
  EXPECT_EQ(lines_, (std::vector<std::string>{Summary("@LVU")}));
  EXPECT_TRUE(state_.fresh) << "the level step leaves the input";
  lines_.clear();
  EXPECT_FALSE(Type("uu", false));
  EXPECT_FALSE(Type("nn", false));
  EXPECT_EQ(lines_, (std::vector<std::string>{Summary("@UU"), Summary("@NN")}));
}

TEST_F(DebugConsoleTest, SpdnNeverTakesTheMaximumMpBelowTwo) {
  velkor::data::set_ivalue(14, 5);
  // The word takes 2 from variable 14, the maximum MP: 5 becomes 3, then 3 would become 1 but is
  // held at 2, where it stays. The spup below adds 2 back, giving 4.
  for (int expected : {3, 2, 2}) {
    EXPECT_FALSE(Type("spdn"));
    EXPECT_EQ(velkor::data::get_signed(14), expected);
  }
  EXPECT_FALSE(Type("spup"));
  EXPECT_EQ(velkor::data::get_signed(14), 4);
  EXPECT_FALSE(state_.fresh);
}

// opm does not flip layer by layer: with some layer shown it clears them all, and with none shown
// it sets all 32 bits. After rmap the value is 1, so the first opm gives 0 and the second
// 0xFFFFFFFF.
TEST_F(DebugConsoleTest, OpmAfterRmapClearsEveryLayer) {
  EXPECT_FALSE(Type("rmap"));
  EXPECT_EQ(system_->display_flags.radar_reveal, 1u);
  EXPECT_FALSE(Type("opm"));
  EXPECT_EQ(system_->display_flags.radar_reveal, 0u);
  EXPECT_FALSE(Type("opm"));
  EXPECT_EQ(system_->display_flags.radar_reveal, 0xFFFFFFFFu);
  EXPECT_EQ(lines_,
            (std::vector<std::string>{Summary("@RMAP on "), Summary("@OPM off"), Summary("@OPM on ")}));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001", "se002", "se001"}));
}

TEST_F(DebugConsoleTest, WinSweepsTheEnemiesOnceThenHasNothingToDo) {
  int sweeps = 0;
  velkor::battle::install_enemy_sweep([&sweeps](velkor::battle::system_t&) {
    velkor::battle::act::orders_t orders;
    // The sweep hands back one order on its first call and an empty list afterwards. The empty
    // list is what makes the second win play se003 and log no line.
    if (sweeps++ == 0) orders.push_back(std::make_shared<velkor::battle::act::still_t>(1, -1));
    return orders;
  });
  EXPECT_FALSE(Type("win"));
  EXPECT_EQ(lines_, (std::vector<std::string>{Summary("@WIN massacre")}));
  EXPECT_EQ(velkor::data::latest_result().result, -1) << "the battle goes on";
  EXPECT_FALSE(Type("win"));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001", "se003"}));
  EXPECT_EQ(lines_.size(), 1u);
}

// When saving is forbidden the switch keeps its value and no line is logged; only se003 answers.
// Otherwise se001 marks switching on and se002 switching off.
TEST_F(DebugConsoleTest, SaveFlipsTheSwitchUnlessTheBattleForbidsIt) {
  velkor::data::saving_switch() = 0;
  EXPECT_FALSE(Type("save"));
  EXPECT_EQ(velkor::data::saving_switch(), 1);
  EXPECT_FALSE(Type("save"));
  EXPECT_EQ(velkor::data::saving_switch(), 0);
  system_->saving_forbidden = true;
  EXPECT_FALSE(Type("save"));
  EXPECT_EQ(velkor::data::saving_switch(), 0);
  EXPECT_EQ(lines_, (std::vector<std::string>{Summary("@SAVE on "), Summary("@SAVE off")}));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001", "se002", "se003"}));
}

TEST_F(DebugConsoleTest, AWordAtTheEndOfAFullWindowFires) {
  // 76 filler letters and the three of esc make 79, so the word takes the very last places and
  // must still be matched there.
  std::string typed(76, 'x');
  typed += "esc";
  ASSERT_EQ(typed.size(), 79u);
  EXPECT_TRUE(Type(typed.c_str()));
  EXPECT_EQ(velkor::data::latest_result().result, 1);
}

TEST_F(DebugConsoleTest, NothingRunsOutsideTheCommandWait) {
  node_->command_wait = false;
  EXPECT_FALSE(Type("esc"));
  node_->command_wait = true;
  // Type would mark the input fresh, so the text and the key are set by hand here. This leaves the
  // missing mark as the one thing that stops the word.
  fakes_.shell.type("esc");
  fakes_.input.keys[kApplicationsKey] = true;
  state_.fresh = false;
  EXPECT_FALSE(run_debug_command(*node_, state_));
  EXPECT_EQ(velkor::data::latest_result().result, -1);
}

// Escape works with no text and with the Applications key up, but needs leave_allowed. The pass
// with the key released keeps the third pass from seeing a key still held since the first.
TEST_F(DebugConsoleTest, EscapeLeavesOnlyWhereTheBattleAllowsIt) {
  fakes_.input.keys[0x1B] = true;
  EXPECT_FALSE(Type("", false));
  fakes_.input.keys[0x1B] = false;
  EXPECT_FALSE(Type("", false));
  system_->leave_allowed = true;
  fakes_.input.keys[0x1B] = true;
  EXPECT_TRUE(Type("", false));
  EXPECT_EQ(velkor::data::latest_result().result, 1);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se002"}));
}

}  // namespace battle_debug_console_test

namespace battle_debug_console_test {

TEST_F(DebugConsoleTest, TheDumpListsAUnitsStepHistoryOnlyWhenItHasOne) {
  const auto cell = [](std::int32_t x, std::int32_t z) {
    return static_cast<velkor::battle::logic::cell_t>(velkor::battle::to_grid_no({x, z}));
  };
  EXPECT_FALSE(Type("log"));
  std::string dump;
  // The dump arrives in pieces, so they are joined before the search and a match does not depend
  // on where it was split.
  for (const std::string& line : lines_) dump += line;
  EXPECT_EQ(dump.find(" history:"), std::string::npos) << "no steps yet";

  velkor::battle::logic::log_t& controller = player_->get_controller();
  velkor::battle::logic::push_history(controller.history, cell(1, 1), 8);
  // The later step comes first in the dump: (1,1) is pushed before (2,1), and the text reads
  // (2,1),(1,1).
  velkor::battle::logic::push_history(controller.history, cell(2, 1), 8);
  lines_.clear();
  EXPECT_FALSE(Type("log"));
  dump.clear();
  for (const std::string& line : lines_) dump += line;
  EXPECT_NE(dump.find(" history:(2,1),(1,1) Money:"), std::string::npos) << dump;
}

}  // namespace battle_debug_console_test

namespace battle_debug_console_test {

TEST_F(DebugConsoleTest, DyingFlabbyAndHungryDrainThePlayerAndCureFillsEveryGaugeToItsMaximum) {
  namespace unit = velkor::battle::unit;
  auto skill = game_tables::Zeroed<velkor::info::skillinf_t>();
  skill.id = 0x10000001;
  const std::int16_t devil_value = 40;
  // The devil value is a 16-bit number at byte 6 of the skill record. The 40 stored there is what
  // makes the maximum DP 40.0 below.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&skill) + 6, &devil_value, sizeof devil_value);
  Write<velkor::info::skillinf_t>("btSkill", {skill});
  auto devil = game_tables::Zeroed<velkor::info::deviltryinf_t>();
  devil.id = 0x10000001;
  Write<velkor::info::deviltryinf_t>("btDeviltry", {devil});
  WriteConfig({{3, 100}, {4, 60}});
  system_->floor_state->floor = velkor::info::find_floorinf(5);  // the tables were read again
  velkor::data::tp_bonus(velkor::data::dungeon_state_for_write()) = 0;
  velkor::data::set_ivalue(14, 20);
  unit::set_player_mp(12);
  unit::set_player_tp(30);
  unit::set_player_dp(5.0f);
  // The maxima of MP, TP and DP are 20, 60 and 40, all different, so cure cannot pass by filling
  // one gauge to the limit of another.
  ASSERT_EQ(unit::get_player_max_tp(), 60);
  ASSERT_EQ(unit::get_player_max_dp(), 40.0f);

  EXPECT_FALSE(Type("dying"));
  EXPECT_EQ(player_->get_raw_hp(), 1.0);
  EXPECT_FALSE(Type("flabby"));
  EXPECT_EQ(unit::get_player_raw_mp(), 0);
  EXPECT_FALSE(Type("hungry"));
  EXPECT_EQ(unit::get_player_raw_tp(), 0);
  EXPECT_EQ(lines_, (std::vector<std::string>{Summary("@DYING"), Summary("@FLABBY"), Summary("@HUNGRY")}));
  EXPECT_FALSE(state_.fresh) << "each clears the input";

  lines_.clear();
  EXPECT_FALSE(Type("cure"));
  EXPECT_EQ(player_->get_raw_hp(), player_->get_max_hp());
  EXPECT_EQ(unit::get_player_raw_mp(), 20) << "the maximum MP, not 0x7fffffff";
  EXPECT_EQ(unit::get_player_raw_tp(), 60);
  EXPECT_EQ(unit::get_player_raw_dp(), 40.0f) << "32767 held to the highest devil value";
  EXPECT_EQ(lines_, (std::vector<std::string>{Summary("@CURE")}));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001", "se001", "se001", "se001"}));
}

TEST_F(DebugConsoleTest, TheDumpWritesTheStageGridAfterTheUnits) {
  ASSERT_TRUE(system_->stratum && system_->stratum->structure);
  const auto& floor = *system_->stratum->structure;
  // The grid is looked for on the standard error stream, not in lines_, so logging has to be on
  // while it is captured. The old setting is put back before the check.
  const int saved_logging = loggingEnabled;
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Type("log"));
  const std::string log = testing::internal::GetCapturedStderr();
  loggingEnabled = saved_logging;
  const std::string grid = "grid        (" + std::to_string(floor.width) + "," + std::to_string(floor.height) + ")";
  EXPECT_NE(log.find(grid), std::string::npos) << log;
}

TEST_F(DebugConsoleTest, TheDumpCarriesTheBattleLogBeforeItsLastRule) {
  View().log(View().root(), 7, 0, velkor::basic_string_t<char>("The rat bites."));
  View().log(View().root(), 8, 1, velkor::basic_string_t<char>("Adventurer struck!"));
  Drain();
  EXPECT_FALSE(Type("log"));
  ASSERT_FALSE(lines_.empty());
  const std::string& last = lines_.back();
  // The number before each text joins the two numbers given to log, the second as the high 32
  // bits: 1 * 4294967296 + 8 = 4294967304. With 0 there, the first entry is plain 7.
  EXPECT_NE(last.find("7: The rat bites.\r\n4294967304: Adventurer struck!\r\n-------------------------"),
            std::string::npos)
      << last;
}

TEST_F(DebugConsoleTest, TheSummaryCountsTheTurnsTheEnemiesWereGiven) {
  velkor::battle::act::orders_t orders;
  for (bool enemies_act : {true, true, false}) {
    velkor::battle::turn::turn_scope_t turn(*system_, orders);
    // The scope ends with each pass of the loop, so the flag has to be set inside it. Three turns,
    // two of them with the flag set, give pc3 and en2.
    turn.count_world = enemies_act;
  }
  EXPECT_FALSE(Type("log"));
  ASSERT_FALSE(lines_.empty());
  EXPECT_EQ(lines_[0], "@LOG\tserial:5 floor:1 level:3 type:normal style:Normal difficulty: turn:pc3:ex0:en2");
}

}  // namespace battle_debug_console_test
