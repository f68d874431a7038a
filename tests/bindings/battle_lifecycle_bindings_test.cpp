// A battle's life as a script drives it through the bindings, on the real "Battle" process: its
// making and release, showing, running and holding, the end of the set-up and the battle's own
// saves, and the switch of the played character.
#include "bindings/battle_lifecycle_bindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle_records/battle_links.h"
#include "battle_records/bt_text.h"
#include "battle/core/controller_hooks.h"
#include "battle/core/lifecycle.h"
#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "battle_records/game_mode_state.h"
#include "battle/unit/player.h"
#include "data/party/player_status_record.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_in_progress.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "scene/process/process_stack.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/bindings/player_record.h"
#include "tests/scene/scene_fakes.h"
#include "tests/script/script_test_host.h"
#include "tests/data/game_tables_fixture.h"
#include "tests/support/fld_file.h"
#include "tests/support/kept_tables.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace battle = velkor::battle;
namespace data = velkor::data;

// Drives the battle bindings with script text through Eval and Run, then compares the C++ state
// behind them: the battle process, its system, the game variables and the recorded view commands.
// Saves don't reach a real save file here, because the fixture installs links that note each
// request in saves_ and snapshots_. The process, the links, the hooks, the text groups and the
// data sections are shared by the whole program, so set-up and teardown put them back around each
// test. Most tests follow one order: entered players and variables first, then the battle, its
// floor, the player and the run.
constexpr std::int32_t kPlayer = 0x21000001;

class BattleLifecycleBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  // The links go in before StartWithBindings and before a battle exists, since a new battle takes
  // its save label from them. ResetGameData runs first, so leftovers of an earlier test don't
  // reach the bindings.
  void SetUp() override {
    ScriptHostTest::SetUp();
    // This flag outlives a battle and decides whether a run starts the battle by itself. It is
    // kept for the teardown and cleared here, so that each test begins as the program's first run.
    saved_run_started_ = battle::battle_process().run_started;
    battle::battle_process().run_started = 0;
    saved_in_progress_ = data::game_in_progress();
    ResetGameData();
    battle::save_pending() = false;
    battle::battle_links_t links;
    // Turns a save request into one comparable string, caption|label|commit|overwrite|mode, with
    // "(none)" for a null pointer. A plain overwriting save of mode 0 therefore reads
    // "(none)|(none)|keep|overwrite|0".
    links.save_game = [this](const char* caption, const char* label, bool commit, bool overwrite, int mode) {
      saves_.push_back(std::string(caption ? caption : "(none)") + "|" + (label ? label : "(none)") + "|" +
                       (commit ? "commit" : "keep") + "|" + (overwrite ? "overwrite" : "new") + "|" +
                       std::to_string(mode));
      return 0;
    };
    links.request_save_snapshot = [this] { ++snapshots_; };
    links.saved_label = [] { return std::string("label_7"); };
    battle::install_battle_links(std::move(links));
    StartWithBindings();
  }
  // The battle goes first, while the recording links are still installed. The links hold this
  // fixture's address, so they must be replaced before the fixture is destroyed.
  void TearDown() override {
    battle::battle_process().release_body();
    battle::battle_process().run_started = saved_run_started_;
    battle::install_battle_links({});
    battle::install_controller_hooks({});
    battle::save_pending() = false;
    data::set_game_in_progress(saved_in_progress_);
    ResetGameData();
    ScriptHostTest::TearDown();
  }

  // Null while no battle exists. Tests use that as the sign that a battle was released or not
  // made.
  static CProcess* Body() { return battle::battle_process().body; }
  // Needs a live battle, as the body is not checked for null. The tests see 0 for a stopped battle
  // and -1 for a held one.
  static std::int32_t StepMode() { return battle::battle_process().body->state_words[0]; }
  // Dereferences the current system unchecked, so call it only after a battle was made.
  static battle::system_t& System() { return *battle::current_system(); }
  // The cast is unchecked too: it relies on the battle having been made with the recording view,
  // whose play_log the tests read.
  static velkor::Interface::recording_view_t& View() {
    return static_cast<velkor::Interface::recording_view_t&>(*System().view);
  }
  // Frames of the battle process: its update and draw, as the frame runs them.
  static void Frames(int count) {
    // An update may end the battle, so the body is fetched anew for each step and the loop stops
    // early once it is null.
    for (int i = 0; i < count && Body() != nullptr; ++i) {
      Body()->update(1.0 / 30.0);
      if (Body() != nullptr) Body()->draw();
    }
  }

  scene_test::ScopedFakes fakes_;
  test_support::FreshKeptTables kept_tables_;
  // One entry for each call of the save_game link, in call order. Tests clear it between steps to
  // see just the saves of the next one.
  std::vector<std::string> saves_;
  int snapshots_ = 0;
  // The values found at set-up, written back by the teardown so that the order of tests doesn't
  // matter.
  std::uint8_t saved_run_started_ = 0;
  bool saved_in_progress_ = false;
};

TEST_F(BattleLifecycleBindings, ArgumentsAreCheckedWithTheBindingsName) {
  // "[no object]" stands on either side of a message: as the actual value when an argument is
  // missing, and as the expected one when there is an argument too many. An explicit nil is
  // reported as 'nil', so it differs from a missing argument.
  ExpectArgumentErrors({
      {"_BTL_Initialize()", "error in function '_BTL_Initialize'.\n     argument #1 is '[no object]'; 'boolean' expected.\n"},
      {"_BTL_Run(1)", "error in function '_BTL_Run'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_BTL_SetActive(true)", "error in function '_BTL_SetActive'.\n     argument #2 is '[no object]'; 'boolean' expected.\n"},
      {"BTL_SetVisible(1)", "error in function 'BTL_SetVisible'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"_BTL_SetActivePlayer({})", "error in function '_BTL_SetActivePlayer'.\n     argument #1 is 'table'; 'number' expected.\n"},
      {"BTL_Initialized(nil)", "error in function 'BTL_Initialized'.\n     argument #1 is 'nil'; '[no object]' expected.\n"},
  });
  EXPECT_EQ(Body(), nullptr) << "a failed check makes no battle";
}

TEST_F(BattleLifecycleBindings, WithoutABattleEveryQuestionHasItsNeutralAnswer) {
  struct Row {
    const char* expression;
    const char* result;
  } rows[] = {
      {"_BTL_Run()", "false"},         {"BTL_IsVisible()", "false"},         {"BTL_IsActive()", "false"},
      {"BTL_DisableSave()", "false"},  {"BTL_GetActivePlayer()", "0"},       {"_BTL_SetActivePlayer(0)", "false"},
      {"BTL_NextActivePlayer()", "0"}, {"BTL_PrevActivePlayer()", "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  // Run returns the error text, so an empty string means that the three calls were accepted and
  // did nothing.
  EXPECT_EQ(Run("BTL_SetVisible(true) _BTL_SetActive(true, false) _BTL_Release()"), "");
  EXPECT_EQ(Body(), nullptr);
}

TEST_F(BattleLifecycleBindings, ABattleIsMadeStoppedAndHiddenAndRunsOnlyWhileItExists) {
  // nil passes where a boolean is expected, although leaving the argument out is an error.
  ASSERT_EQ(Eval("_BTL_Initialize(nil)"), "true");
  ASSERT_NE(Body(), nullptr);
  EXPECT_EQ(FindProcessByName("Battle"), Body());
  EXPECT_EQ(Body()->active, 0);
  EXPECT_EQ(Body()->visible, 0);
  EXPECT_EQ(StepMode(), 0);
  EXPECT_EQ(System().save_label, "label_7") << "the battle keeps the label of the scenario's last save point";
  // A valet with a record could be chosen, so the refusal below comes from the running battle and
  // not from an unknown id.
  velkor::data::valet_record_t fox;
  fox.unit_id = 20;
  velkor::data::valets_section().modify()[20] = fox;
  EXPECT_EQ(Eval("BTL_SetValetActive(20, true)"), "false") << "the party is chosen outside a battle";
  EXPECT_EQ(velkor::data::active_valets().count(20), 0u);
  velkor::data::valets_section() = {};

  EXPECT_EQ(Run("BTL_SetVisible(true)"), "");
  EXPECT_EQ(Eval("BTL_IsVisible()"), "true");
  // The second argument asks for a hold. A held battle keeps its process active with step mode -1,
  // which is why BTL_IsActive has to look further than the active flag.
  EXPECT_EQ(Run("_BTL_SetActive(false, true)"), "");
  EXPECT_EQ(Eval("BTL_IsActive()"), "false") << "held is not running";
  EXPECT_EQ(Body()->active, 1);
  EXPECT_EQ(StepMode(), -1);
  EXPECT_TRUE(static_cast<velkor::process::common::process_t::body_t*>(Body())->held);
  // Two nils count as false, false: the hold is dropped and the process stops, which is the state
  // the battle was made in.
  EXPECT_EQ(Run("_BTL_SetActive(nil, nil)"), "");
  EXPECT_EQ(Body()->active, 0);
  EXPECT_EQ(StepMode(), 0);
  EXPECT_FALSE(static_cast<velkor::process::common::process_t::body_t*>(Body())->held);

  EXPECT_EQ(Run("_BTL_Release()"), "");
  EXPECT_EQ(Body(), nullptr);
  EXPECT_EQ(FindProcessByName("Battle"), nullptr);
  EXPECT_EQ(Eval("_BTL_Run()"), "false") << "after the release there is nothing to run";
}

TEST_F(BattleLifecycleBindings, OnlyTheProgramsFirstRunStartsTheBattleItself) {
  // The flag must be 0 before the first run, because that run starts the battle only while no
  // earlier one has been noted.
  battle::battle_process().run_started = 0;
  CProcess other("Other");
  ASSERT_EQ(Eval("_BTL_Initialize(true)"), "true");
  ASSERT_EQ(Eval("_BTL_Run()"), "true");
  EXPECT_EQ(GetTopProcess(), Body()) << "the run brings the battle to the top";
  EXPECT_EQ(Eval("BTL_IsActive()"), "true");
  EXPECT_EQ(Body()->active, 1);
  // The system holds own_token until its stepping starts. The second battle below still has it
  // after its run, which tells the two cases apart.
  EXPECT_EQ(System().own_token, nullptr) << "the core's stepping started";
  EXPECT_TRUE(System().run_begun);
  EXPECT_TRUE(System().setup_ended);
  EXPECT_EQ(System().start_hold, nullptr);

  // A second battle of the same program run waits for its owner to start it.
  ASSERT_EQ(Run("_BTL_Release() _BTL_Initialize(true)"), "");
  // The run answers true although the battle stays stopped, so the result tells that a battle was
  // there to run, not that it is now active.
  ASSERT_EQ(Eval("_BTL_Run()"), "true");
  EXPECT_EQ(Eval("BTL_IsActive()"), "false");
  EXPECT_EQ(Body()->active, 0);
  EXPECT_NE(System().own_token, nullptr);
  EXPECT_TRUE(System().run_begun) << "the run's presentation runs every time";
  // With both arguments true, running wins over holding.
  EXPECT_EQ(Run("_BTL_SetActive(true, true)"), "");
  EXPECT_EQ(Eval("BTL_IsActive()"), "true");
  EXPECT_EQ(Body()->active, 1);
}

TEST_F(BattleLifecycleBindings, AFreshBattleGivesBackOnePointOfMagicBelowTheMaximum) {
  // The rows fit one rule: below the maximum a point is added and noted as gained, and the result
  // is at least 1. So 3 of 5 becomes 4, and -1 of 5 becomes 0 and is lifted to 1. With 0 of 0
  // nothing is gained, yet the value still ends at 1. A value above the maximum, 9 of 5, is left
  // alone.
  struct Case {
    std::int32_t max_mp;
    std::int32_t mp;
    std::int32_t mp_after;
    bool gained;
  } cases[] = {{5, 5, 5, false}, {5, 3, 4, true}, {0, 0, 1, false}, {5, 9, 9, false}, {5, -1, 1, true}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.max_mp) + "/" + std::to_string(c.mp);
    // Variable 14 supplies the maximum, so it has to be set before the battle is made.
    data::set_ivalue(14, c.max_mp);
    data::player_status().get_for_write().mp = c.mp;
    // A value other than 0, so that the zero checked below must come from making the battle.
    data::step_counter(data::dungeon_state_for_write()) = 7;
    // The battle of the previous case is still there, so this also shows that a new one can be
    // made over it.
    ASSERT_EQ(Eval("_BTL_Initialize(false)"), "true") << what;
    EXPECT_EQ(data::player_status().mp, c.mp_after) << what;
    EXPECT_EQ(System().mp_gained, c.gained) << what;
    EXPECT_EQ(data::step_counter(data::dungeon_state()), 0) << what;
  }
}

TEST_F(BattleLifecycleBindings, TheEndOfTheSetUpSavesUnlessTheBattleForbidsIt) {
  // No game is in progress, so the save that follows can be due to the battle alone.
  data::set_game_in_progress(false);
  ASSERT_EQ(Run("_BTL_Initialize(true) BTL_SetVisible(true)"), "");
  data::restored_battle_bytes() = {1, 2, 3};
  // Set beforehand to show that a save made at once also settles a request still waiting.
  battle::save_pending() = true;
  // The script global is given a value first, because ending the set-up clears it to nil.
  ASSERT_EQ(Run("btl_backuped_resource = 5 BTL_Initialized()"), "");
  EXPECT_EQ(saves_, (std::vector<std::string>{"(none)|(none)|keep|overwrite|0"})) << "a battle saves on its own";
  EXPECT_EQ(snapshots_, 1);
  EXPECT_FALSE(battle::save_pending());
  EXPECT_TRUE(System().setup_ended);
  EXPECT_EQ(System().setup_hold, nullptr);
  EXPECT_EQ(Eval("btl_backuped_resource"), "nil");

  saves_.clear();
  // Forbidding the save lasts for the rest of this battle: ending the set-up again records
  // nothing.
  EXPECT_EQ(Eval("BTL_DisableSave()"), "true");
  ASSERT_EQ(Run("BTL_Initialized()"), "");
  EXPECT_TRUE(saves_.empty());

  // Without a battle only a game in progress saves.
  ASSERT_EQ(Run("_BTL_Release() BTL_Initialized()"), "");
  EXPECT_TRUE(saves_.empty());
  data::set_game_in_progress(true);
  ASSERT_EQ(Run("BTL_Initialized()"), "");
  EXPECT_EQ(saves_.size(), 1u);
  // Two of the four calls saved, the first and the last, and each took one snapshot. The forbidden
  // call and the one without a game in progress took none.
  EXPECT_EQ(snapshots_, 2);
}

TEST_F(BattleLifecycleBindings, LabelledAndDeferredSavesOfTheBattle) {
  data::set_game_in_progress(true);
  ASSERT_EQ(Eval("_BTL_Initialize(true)"), "true");
  // With the second argument true the save is put off: save_pending is raised and the save_game
  // link is not called.
  battle::save_battle_state(false, true, true);
  EXPECT_TRUE(saves_.empty()) << "a deferred save only asks";
  EXPECT_TRUE(battle::save_pending());
  // With the first argument true and no deferral, the save goes out at once with "*" as caption
  // and the battle's own label. It also clears the request left by the call above.
  battle::save_battle_state(true, false, true);
  EXPECT_EQ(saves_, (std::vector<std::string>{"*|label_7|keep|overwrite|0"}));
  // Unlike the end of the set-up, these saves ask for no snapshot.
  EXPECT_EQ(snapshots_, 0);
  EXPECT_FALSE(battle::save_pending());
}

TEST_F(BattleLifecycleBindings, TheInterruptSaveIsCaptionedWithTheFloorsName) {
  auto floor = game_tables::Zeroed<velkor::info::floorinf_t>();
  floor.id = 31;
  floor.floor_id = 0x25000003;
  // The file is in place before the reset and before the battle is made, so a floor table read
  // after this holds floor 31.
  program_.write("data/btFloor.dat", test_support::FldFile(std::vector<velkor::info::floorinf_t>{floor}));
  ResetGameData();
  ASSERT_EQ(Eval("_BTL_Initialize(true)"), "true");
  // The name is found in steps: variable 7 gives floor 31, its record gives floor_id 0x25000003,
  // and text group 1 holds "Cave" under that id.
  data::set_ivalue(7, 31);
  // A caption is built only from a name and a format with a single %s: "Break at %s" and "Cave"
  // give "Break at Cave". In the other rows text 19 of group 0, "Suspended", takes its place. Of
  // those, just the format with two %s is logged; an empty format or an empty name passes quietly.
  struct Case {
    const char* name;
    const char* format;
    const char* caption;
    bool logged;
  } cases[] = {
      {"Cave", "Break at %s", "Break at Cave|label_7|commit|overwrite|1", false},
      {"Cave", "%s and %s", "Suspended|label_7|commit|overwrite|1", true},
      {"Cave", "", "Suspended|label_7|commit|overwrite|1", false},
      {"", "Break at %s", "Suspended|label_7|commit|overwrite|1", false},
  };
  for (const Case& c : cases) {
    // The texts are loaded before entries are replaced, so that each case sets its three entries
    // in loaded groups.
    load_bt_text();
    get_bt_text_group(1)[0x25000003] = velkor::make_basic_string(c.name);
    get_bt_text_group(0)[100] = velkor::make_basic_string(c.format);
    get_bt_text_group(0)[19] = velkor::make_basic_string("Suspended");
    saves_.clear();
    ClearLog();
    battle::save_interrupt_with_floor_label();
    EXPECT_EQ(saves_, (std::vector<std::string>{c.caption})) << c.format;
    EXPECT_EQ(LogText().find("save caption format not used") != std::string::npos, c.logged) << c.format;
  }
  // A battle that forbids saving makes no interrupt save either, whatever the caption would be.
  System().save_disabled = true;
  saves_.clear();
  battle::save_interrupt_with_floor_label();
  EXPECT_TRUE(saves_.empty());
  // The replaced texts are program-wide and would otherwise be seen by later tests.
  reset_bt_text();
}

TEST_F(BattleLifecycleBindings, ARunWithoutAPlayerMakesNoControllerAndShowsNoCaption) {
  int made = 0;
  battle::controller_hooks_t hooks;
  // Counts the requests for a controller and hands back an empty pointer, so none takes part in
  // the frames below.
  hooks.make_main = [&](battle::system_t&, const std::shared_ptr<battle::unit::unit_t>&) {
    ++made;
    return std::shared_ptr<battle::main_t>();
  };
  battle::install_controller_hooks(std::move(hooks));
  ASSERT_EQ(Eval("_BTL_Initialize(true)"), "true");
  ASSERT_EQ(Eval("_BTL_Run()"), "true");
  // Several frames, so that a controller or caption that merely came late would still be noticed.
  Frames(3);
  ASSERT_NE(Body(), nullptr);
  std::vector<std::string> played;
  for (const auto& command : View().play_log) played.push_back(command.operation);
  // The lone wait_drive is what a run plays in any case. With no player there is no caption, no
  // timed wait and no save request.
  EXPECT_EQ(played, (std::vector<std::string>{"wait_drive"}));
  EXPECT_FALSE(battle::save_pending());
  EXPECT_EQ(made, 0);
}

// A battle on a plain floor with the player 10 standing on it, on a floor named "Cave".
class BattleWithPlayer : public BattleLifecycleBindings {
 protected:
  // Hides the file's kPlayer, so tests of this class mean unit 10 and not 0x21000001.
  static constexpr std::int32_t kPlayer = 10;

  // The order matters: tables are written, then the game data is reset, and only then are the
  // variables and the entered player set, since a reset afterwards could clear them. The battle
  // comes next, then its floor, and the player last, who needs both.
  void SetUp() override {
    BattleLifecycleBindings::SetUp();
    auto player = game_tables::Zeroed<velkor::info::unitinf_t>();
    player.id = kPlayer;
    player.kind = 1;
    const std::int32_t size = 1;
    // The size is copied to byte 16 of the record; memcpy avoids writing an int through a pointer
    // to bytes.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&player) + 16, &size, sizeof size);
    player.base[0] = 10.0f;
    std::vector<velkor::info::levelinf_t> levels;
    // Four level rows in ascending order of experience, the first two both starting at 0.
    for (std::int32_t threshold : {0, 0, 100, 300}) {
      auto level = game_tables::Zeroed<velkor::info::levelinf_t>();
      level.experience = threshold;
      levels.push_back(level);
    }
    auto floor = game_tables::Zeroed<velkor::info::floorinf_t>();
    floor.id = 31;
    floor.floor_id = 0x25000003;
    program_.write("data/btUnit.dat", test_support::FldFile(std::vector<velkor::info::unitinf_t>{player}));
    program_.write("data/btLevel.dat", test_support::FldFile(levels));
    program_.write("data/btFloor.dat", test_support::FldFile(std::vector<velkor::info::floorinf_t>{floor}));
    ResetGameData();
    load_bt_text();
    get_bt_text_group(1)[0x25000003] = velkor::make_basic_string("Cave");
    // The id must be in the entered set as well as in variable 0; otherwise placing the player
    // would correct the variable to another id.
    data::entered_players_section().modify().insert(kPlayer);
    data::set_ivalue(0, kPlayer);
    data::set_ivalue(5, 3);
    data::set_ivalue(7, 31);
    ASSERT_EQ(Eval("_BTL_Initialize(true)"), "true");
    ASSERT_TRUE(System().create_random_stratum(8, 6, "", 2, false));
    ASSERT_EQ(Eval("_BTL_SetPlayer(1, 1, 2)"), "true");
  }
  void TearDown() override {
    reset_bt_text();
    BattleLifecycleBindings::TearDown();
  }
  // Joins queue and operation, as in "after:wait_time", so that one list shows both the order and
  // the queue of the commands.
  std::vector<std::string> Played() {
    std::vector<std::string> played;
    for (const auto& command : View().play_log) played.push_back(command.queue + ":" + command.operation);
    return played;
  }
};

TEST_F(BattleWithPlayer, ARunShowsTheFloorsNameThenHasTheControllerMadeForThePlayer) {
  std::vector<std::int32_t> made_for;
  battle::controller_hooks_t hooks;
  hooks.make_main = [&](battle::system_t&, const std::shared_ptr<battle::unit::unit_t>& player) {
    made_for.push_back(player->serial);
    return std::shared_ptr<battle::main_t>();
  };
  battle::install_controller_hooks(std::move(hooks));
  // With an alert state present the run also plays show_alert, which puts one more step between
  // the hold's release and the radar.
  System().conditions.alert = std::make_unique<battle::combined_flags_t::state_t>();
  const std::int32_t player = System().find_player_unit()->serial;
  // The set-up has already played commands; this count lets the test cut them off and look at the
  // run alone.
  const std::size_t before = View().play_log.size();

  ASSERT_EQ(Eval("_BTL_Run()"), "true");
  EXPECT_TRUE(battle::save_pending()) << "the controller saves at its first safe point";
  Frames(6);
  std::vector<std::string> played = Played();
  played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(before));
  std::vector<std::string> run;
  // Keeps the commands whose order is checked, so that unrelated ones can be added to a run
  // without failing the test.
  for (const std::string& command : played) {
    if (command.find("show_caption") != std::string::npos || command.find("wait_time") != std::string::npos ||
        command.find("release") != std::string::npos || command.find("show_alert") != std::string::npos ||
        command.find("show_radar") != std::string::npos || command.find("wait_drive") != std::string::npos)
      run.push_back(command);
  }
  // The caption, its wait and the hold's release run in turn; the controller's step follows them.
  EXPECT_EQ(run, (std::vector<std::string>{"B:show_caption", "after:wait_time", "after:release", "B:show_alert",
                                           "cockpit:show_radar", "after:wait_drive"}));
  // This walks the whole log, set-up included, so a caption, an "after" wait or a radar played
  // before the run must carry the same values.
  for (const auto& command : View().play_log) {
    if (command.operation == "show_caption") {
      EXPECT_EQ(command.text, "Cave");
    }
    if (command.operation == "wait_time" && command.queue == "after") {
      EXPECT_EQ(command.numbers, std::vector<double>{3.0});
    }
    if (command.operation == "show_radar") {
      EXPECT_EQ(command.numbers, std::vector<double>{3.0});
    }
  }
  // The view keeps just a weak reference, so expired() proves that the last owner of the hold let
  // go.
  EXPECT_TRUE(View().caption_hold.expired()) << "the caption's hold is released after its wait";
  // One entry after six frames: the hook is asked once, even though it returned no controller.
  EXPECT_EQ(made_for, std::vector<std::int32_t>{player});
}

TEST_F(BattleWithPlayer, AForcedChangeReplacesThePlayerAndSaves) {
  // Holding the old unit by shared pointer keeps its area and direction readable after it has been
  // replaced.
  const std::shared_ptr<battle::unit::unit_t> before = System().find_player_unit();
  ASSERT_NE(before, nullptr);
  saves_.clear();
  // The second argument forces the change. Without it a controller has to be ready for the switch;
  // none is, so the call fails and saves nothing.
  EXPECT_FALSE(battle::change_player_unit(1, false, kPlayer).ok) << "no controller waits for the player";
  EXPECT_TRUE(saves_.empty());

  const battle::player_change_t changed = battle::change_player_unit(1, true, kPlayer);
  ASSERT_TRUE(changed.ok);
  ASSERT_NE(changed.unit, nullptr);
  EXPECT_EQ(System().find_player_unit(), changed.unit);
  EXPECT_EQ(changed.unit->area.x0, before->area.x0) << "the new player stands where the old one stood";
  EXPECT_EQ(changed.unit->area.z0, before->area.z0);
  EXPECT_EQ(changed.unit->dir, before->dir);
  EXPECT_EQ(saves_, (std::vector<std::string>{"(none)|(none)|keep|overwrite|0"}));

  // Forcing skips the wait for a controller but not the need for a unit record, and a failed
  // change again leaves no save.
  saves_.clear();
  EXPECT_FALSE(battle::change_player_unit(1, true, 0x21000099).ok) << "no record for the id";
  EXPECT_TRUE(saves_.empty());
}

TEST_F(BattleLifecycleBindings, EnteredPlayersCycleAroundTheActiveOne) {
  // The set is ordered, so "next" goes 3, 7, 12 and wraps to 3. From 7 two steps give 12 and 3,
  // and one step back from 3 wraps to 12.
  for (std::int32_t id : {3, 7, 12}) data::entered_players_section().modify().insert(id);
  data::set_ivalue(0, 7);
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "12");
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "3");
  EXPECT_EQ(Eval("BTL_GetActivePlayer()"), "3");
  EXPECT_EQ(Eval("BTL_PrevActivePlayer()"), "12");
  // 5 lies between 3 and 7, yet the next is 3: an unknown id is not placed by its value.
  data::set_ivalue(0, 5);
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "3") << "an active id outside the set starts at the smallest";
  // Set again because the call before has already moved the variable to 3.
  data::set_ivalue(0, 5);
  EXPECT_EQ(Eval("BTL_PrevActivePlayer()"), "12") << "and goes back from the largest";
  // The script's number is cut to a whole one, 7.9 to 7, before it is used as an id.
  EXPECT_EQ(Eval("_BTL_SetActivePlayer(7.9)"), "true");
  EXPECT_EQ(data::get_signed(0), 7);

  // With a single entered player there is nobody to switch to: both calls answer 0 and the
  // variable stays as it was.
  data::entered_players_section().modify() = {4};
  data::set_ivalue(0, 4);
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "0");
  EXPECT_EQ(Eval("BTL_PrevActivePlayer()"), "0");
  EXPECT_EQ(data::get_signed(0), 4);
}

TEST_F(BattleLifecycleBindings, InsideABattleTheSwitchWaitsForTheControllersTurn) {
  for (std::int32_t id : {3, 7}) data::entered_players_section().modify().insert(id);
  data::set_ivalue(0, 3);
  ASSERT_EQ(Eval("_BTL_Initialize(true)"), "true");
  // 7 is an entered id and would be accepted outside a battle. Inside one the variable must not
  // run ahead of the unit on the floor, so the refusal leaves it at 3.
  EXPECT_EQ(Eval("_BTL_SetActivePlayer(7)"), "false") << "no controller waits for the player";
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "0");
  EXPECT_EQ(data::get_signed(0), 3);
}

TEST_F(BattleLifecycleBindings, AResetAfterTheReleaseReleasesNothingTwice) {
  ASSERT_EQ(Run("_BTL_Initialize(true) _BTL_Run() _BTL_Release()"), "");
  ASSERT_EQ(Body(), nullptr);
  // Counted after the release, so a reset that removed a process a second time would change the
  // number.
  const std::size_t processes = ProcessStack().size();
  ResetGameData();
  EXPECT_EQ(Body(), nullptr);
  EXPECT_EQ(ProcessStack().size(), processes);

  // With a battle, the reset lets go of it as the release would.
  ASSERT_EQ(Eval("_BTL_Initialize(true)"), "true");
  ResetGameData();
  EXPECT_EQ(Body(), nullptr);
  EXPECT_EQ(FindProcessByName("Battle"), nullptr);
  EXPECT_EQ(Eval("_BTL_Run()"), "false");
}

}  // namespace

namespace {

// A player entered and active, and its one-cell record in the unit table.
void EnterPlayer(const test_support::TempFolder& program) {
  // Both the record and the entered id are needed: without the record no unit can be made, and
  // without the entry variable 0 would be corrected away from this id.
  program.write("data/btUnit.dat", test_support::FldFile(std::vector{binding_test::PlayerRecord(kPlayer)}));
  data::entered_players_section().modify().insert(kPlayer);
  data::set_ivalue(0, kPlayer);
}

TEST_F(BattleLifecycleBindings, ALoadedBattleResumesThroughTheRestoreBindings) {
  // With no saved bytes waiting, both questions answer false and no battle is made.
  EXPECT_EQ(Eval("BTL_HasRestore()"), "false");
  EXPECT_EQ(Eval("BTL_RestoreData()"), "false");
  EnterPlayer(program_);
  ASSERT_EQ(Run("_BTL_Initialize(false)"), "");
  ASSERT_TRUE(System().create_random_stratum(8, 6, "", 2, false));
  ASSERT_EQ(Eval("_BTL_SetPlayer(1, 2, 6)"), "true");
  // A value a new battle would not have, so finding it again proves that it came from the saved
  // bytes.
  System().turn.turn_count = 4;
  velkor::tree_object_writer_t document;
  ASSERT_TRUE(System().save_data(document));
  const std::vector<std::uint8_t> saved = document.finish();
  // The old battle must be gone before the restore, or the checks below could be reading it
  // instead of the loaded one.
  battle::release_battle();
  data::restored_battle_bytes() = saved;

  EXPECT_EQ(Eval("BTL_HasRestore()"), "true");
  EXPECT_EQ(Eval("BTL_RestoreData()"), "true");
  ASSERT_NE(battle::current_system(), nullptr);
  EXPECT_EQ(System().turn.turn_count, 4u);
  ASSERT_TRUE(System().get_player());
  // The script placed the player at 1, and the grid adds two cells: 1 + 2 = 3. The restore brings
  // back the grid cell without adding them again.
  EXPECT_EQ(System().get_player()->area.x0, 3);
  EXPECT_EQ(Eval("BTL_HasRestore()"), "false") << "the pending battle is taken";
  EXPECT_NE(Run("BTL_RestoreData(1)"), "") << "no arguments";
}

TEST_F(BattleLifecycleBindings, ASavedBattleThatCouldNotRunIsRefusedWhole) {
  EnterPlayer(program_);
  struct Case {
    const char* label;
    std::int32_t floor_type;
    bool units_as_text;
    const char* line;
  };
  // Each case spoils one part only: the first has a usable floor but no units, the second a usable
  // player but a floor type that is refused.
  const Case cases[] = {
      {"units as a text", 2, true, "battle\\btSystem(-1): saved battle refused (no player)"},
      {"a floor of type -1", -1, false, "battle\\btSystem(-1): saved floor refused (type -1)"},
  };
  for (const Case& c : cases) {
    velkor::tree_object_writer_t root;
    // The document is built by hand, key and value in turn. Each nested writer lives in its own
    // block, so it is finished before the parent writes its next key.
    root.put_string("general");
    {
      auto general = velkor::tree_array_writer_t::open_nested(root);
      for (int i = 0; i < 7; ++i) general.write_int(0);
      // The 1 would show up in the script variables if a refused restore had already applied the
      // general part.
      general.write_int(1);  // the conditions int that script int 25 follows
    }
    root.put_string("stratum");
    {
      // Type 2, an empty name, 8 by 6: the same values the other tests pass to
      // create_random_stratum.
      auto desc = velkor::tree_object_writer_t::open_nested(root);
      desc.put_string("type");
      desc.write_int(c.floor_type);
      desc.put_string("name");
      desc.put_string("");
      desc.put_string("x");
      desc.write_int(8);
      desc.put_string("z");
      desc.write_int(6);
    }
    root.put_string("units");
    if (c.units_as_text) {
      root.put_string("text");
    } else {
      auto units = velkor::tree_array_writer_t::open_nested(root);
      // Declared after the list it belongs to, so at the end of the block the player is closed
      // first and the list second.
      auto player = velkor::tree_object_writer_t::open_nested(units);
      for (const auto& [key, value] : {std::pair{"unit", 1}, std::pair{"race", kPlayer}, std::pair{"type", 1},
                                       std::pair{"x", 3}, std::pair{"z", 4}}) {
        player.put_string(key);
        player.write_int(value);
      }
    }
    data::restored_battle_bytes() = root.finish();
    battle::set_game_mode_state(1, 2, 0, false);  // as the load left it
    // Copied before the attempt, to show that a refusal leaves all script variables as they were.
    const std::vector<std::int32_t> ints = data::ivalues();

    testing::internal::CaptureStderr();
    const std::string restored = Eval("BTL_RestoreData()");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(restored, "false") << c.label;
    EXPECT_EQ(Body(), nullptr) << c.label;
    // Refused bytes are used up, so a second attempt would not meet them again.
    EXPECT_EQ(Eval("BTL_HasRestore()"), "false") << c.label;
    EXPECT_EQ(data::ivalues(), ints) << c.label;
    EXPECT_EQ(battle::game_mode_state().mode, 1) << c.label;
    EXPECT_EQ(battle::game_mode_state().maze_rank, 2) << c.label;
    EXPECT_NE(log.find(c.line), std::string::npos) << c.label << "\n" << log;
    // First and last match at the same place mean a single "refused"; the check before it rules
    // out that there is none.
    EXPECT_EQ(log.find("refused"), log.rfind("refused")) << "one line: " << log;
  }
  battle::reset_game_mode_state();
}

}  // namespace
