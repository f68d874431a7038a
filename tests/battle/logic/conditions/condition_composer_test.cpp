// The battle-log composer through a recording hook set: which hooks a condition change calls,
// in which order and with what, and what it changes of the unit.
#include "battle/logic/conditions/condition_composer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/unit/enemy.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace {

using namespace velkor::battle;
using logic::condition_ids_t;

// The low digits matter: condition_end_text is asked for 0x24000000 + n, and this id is n = 1,
// whose end text is message 24. The cases below build their before and after lists from these ids.
constexpr std::int32_t kPoison = 0x24000001;
constexpr std::int32_t kSecond = 0x24000002;
constexpr std::int32_t kPaired = 0x24000004;
constexpr std::int32_t kSight = 0x24000006;
constexpr std::int32_t kHug = 0x24000007;
constexpr std::int32_t kTimed = 0x24000015;
constexpr std::int32_t kFormA = 0x24000011;
constexpr std::int32_t kDisguise = 0x24000019;
constexpr std::int32_t kRelease = 0x24000028;
constexpr std::int32_t kDrain = 0x2400002d;
constexpr std::int32_t kSize = 0x24000035;
// Ids that go into the after list to make a form change an expected one. With kMarkerA present the
// end of kFormA is quiet, and with kMarkerSize present a new size is quiet; each covers its own
// kind of change.
constexpr std::int32_t kMarkerA = 0x24800001;
constexpr std::int32_t kMarkerSize = 0x24800003;
constexpr std::int32_t kBase = 0x21000100;
constexpr std::int32_t kShown = 0x21000101;
constexpr std::int32_t kGradeTwo = 0x21000102;
constexpr std::int32_t kFlagged = 0x21000103;
constexpr std::int32_t kDisguisedRace = 0x21000104;
constexpr std::int32_t kRock = 0x21000105;

// Writes by byte offset for places that the tests reach without a field name. memcpy avoids an
// unaligned or aliased store. Nothing checks the range, so offset + 4 must stay within the record.
void PutInt(velkor::info::unitinf_t& record, std::size_t offset, std::int32_t value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, sizeof value);
}

// A unit whose gauge is its record's first base value and whose HP writes store the value.
class FormUnit : public battle_test::TestUnit {
 public:
  using TestUnit::TestUnit;
  // Follows the shown record, not base_info, so swapping info moves the gauge at once: kShown
  // gives 40 and kBase 50. A unit without a record has a gauge of 0.
  double get_gauge_max_hp() const override { return info != nullptr ? info->base[0] : 0.0; }
  double get_max_hp() const override { return get_gauge_max_hp(); }
  // Neither adds nor clamps, so a limit seen in a test, such as 75 becoming 50, was not applied
  // here.
  bool add_hp(double value, bool) override {
    raw_hp = value;
    return true;
  }
};

// Every hook writes one line; `release` answers as told.
struct Recorder {
  std::vector<std::string> calls;
  bool release_answer = false;

  // The lambdas capture this, so the recorder must stay in place and outlive the hooks it hands
  // out.
  logic::change_hooks_t Hooks() {
    logic::change_hooks_t hooks;
    // The text is dereferenced unchecked, so a log call has to bring one. The timing prints as its
    // number: message 47 at timing 2 reads "log m47 2".
    hooks.log = [this](const logic::log_text_t& text, logic::CL_TIMING timing, bool paired) {
      calls.push_back("log " + *text + " " + std::to_string(timing) + (paired ? " paired" : ""));
    };
    // The unnamed float is left out of the line. The size prints with six decimals, so 0.75 reads
    // 0.750000, and HP is cut to a whole number; expected strings must follow both formats.
    hooks.actor = [this](std::int32_t shape, float, float size_scale, bool special, bool quiet,
                         std::int32_t marker, const velkor::battle::act::footer_value_t& footer) {
      calls.push_back("actor " + std::to_string(shape) + " size " + std::to_string(size_scale) +
                      (special ? " special" : "") + (quiet ? " quiet" : " loud") + " marker " +
                      std::to_string(marker) + " hp " + std::to_string(static_cast<int>(footer.hp)) +
                      (footer.text ? " text " + *footer.text : ""));
    };
    hooks.sight = [this](bool on) { calls.push_back(std::string("sight ") + (on ? "1" : "0")); };
    hooks.hug = [this](unit::unit_t& partner, bool released) {
      calls.push_back("hug " + std::to_string(partner.serial) + (released ? " released" : " held"));
    };
    hooks.aura = [this](bool on) { calls.push_back(std::string("aura ") + (on ? "1" : "0")); };
    // The answer steers the composer: true makes it skip the form, sight and level steps, while
    // the face and the end texts still follow.
    hooks.release = [this] {
      calls.push_back("release");
      return release_answer;
    };
    hooks.level = [this](std::int32_t kind, const logic::log_text_t& text) {
      calls.push_back("level " + std::to_string(kind) + " " + *text);
    };
    hooks.face = [this](std::int32_t face) { calls.push_back("face " + std::to_string(face)); };
    hooks.passive = [this](std::int32_t effect, bool on) {
      calls.push_back("passive " + std::to_string(effect) + (on ? " on" : " off"));
    };
    return hooks;
  }
};

// Gives each test its own texts, unit records, passives and one display condition, then runs
// compose_change_log on units whose HP and gauge are easy to predict. The expected call lists
// depend on these tables, so a changed record value shows up in several tests.
class ComposerTest : public rules_test::RulesTest {
 protected:
  // The tables are written before Start, and the base set-up runs before either. The units made
  // later look up their records in what is written here.
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    WriteTexts();
    auto shown = battle_test::UnitInfo(kShown, 1, 40.0f);
    auto grade2 = battle_test::UnitInfo(0x124, 1, 80.0f);
    // Of the records here only this one gets a value at byte 8, and only it is announced with its
    // own id as the shape: 0x124 is the 292 of the expected line. The record 0x122 is announced
    // with shape 0.
    PutInt(grade2, 8, 0x21ffffff);
    auto plain_a = battle_test::UnitInfo(0x122, 1, 60.0f);
    auto flagged = battle_test::UnitInfo(kFlagged);
    // Byte 75 bit 0 sets kFlagged apart from kBase. The display test compares the two records
    // under the same condition.
    reinterpret_cast<std::uint8_t*>(&flagged)[75] = 0x01;
    Write<velkor::info::unitinf_t>(
        "btUnit", {plain_a, grade2, battle_test::UnitInfo(kBase, 1, 50.0f), shown,
                   battle_test::UnitInfo(kGradeTwo, 2, 50.0f), flagged, battle_test::UnitInfo(kDisguisedRace),
                   battle_test::UnitInfo(kRock)});
    // The race's passive carries kRock twice, as its argument and in the bytes at unknown_20. The
    // disguise test expects the enemy to end up showing kRock's record.
    auto spawn = game_tables::Passive(kDisguisedRace, 84, kRock);
    std::memcpy(spawn.unknown_20, &kRock, sizeof kRock);
    // The 0.75 of the kSize passive is the source of "size 0.750000" in the form cases; without
    // that condition the size stays 1.
    Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kSize, 159, 0, 0.75f), spawn});
    WriteLevelTable();
    Write<velkor::info::conditioninf_t>("btCondition", {DisplayCondition(0x24000020, 0x00600000)});
    Start();
  }
  // Copies four bytes starting at flags_50, so on a little-endian machine 0x00600000 puts 0x60
  // into the third byte from there. The display test reads this as passive 2 and face 2.
  static velkor::info::conditioninf_t DisplayCondition(std::int32_t id, std::uint32_t flags) {
    auto record = rules_test::Condition(id);
    std::memcpy(&record.flags_50, &flags, sizeof flags);
    return record;
  }
  // Keys and values alternate in the tree. Each message's text is "m" and its id, so a recorded
  // line tells which message was picked. The inner blocks end a nested writer before the outer one
  // takes its next key.
  void WriteTexts() {
    velkor::tree_object_writer_t texts;
    texts.put_string("2");
    {
      auto messages = velkor::tree_object_writer_t::open_nested(texts);
      for (int id : {3,  24, 27, 30,  33,  36,  39,  42,  47,  50,  53,  56, 65,
                     68, 76, 79, 154, 155, 171, 189, 192, 227, 267, 271, 274}) {
        messages.put_string(std::to_string(id).c_str());
        messages.put_string(("m" + std::to_string(id)).c_str());
      }
      // The one message with a slot. The level step fills <str> with message 3, which gives the
      // expected "restored m3".
      messages.put_string("245");
      messages.put_string("restored <str>");
    }
    texts.put_string("1");
    {
      auto names = velkor::tree_object_writer_t::open_nested(texts);
      names.put_string(std::to_string(kRock).c_str());
      names.put_string("Rock");
    }
    WriteFile("data/btText.dat", texts.finish());
    Reload();
  }
  // Registers the unit in the system under a fresh serial, as hooks and hugs refer to units by
  // serial. The record starts as the base record; tests that need a form change then point info at
  // another one.
  std::shared_ptr<FormUnit> Unit(std::int32_t type, std::int32_t base = kBase) {
    system_t& system = *current_system();
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = velkor::info::find_unitinf(base);
    args.type = type;
    auto made = std::make_shared<FormUnit>(args);
    made->type = type;
    made->area = {1, 1, 2, 2};
    system.units[made->serial] = made;
    return made;
  }
  // Each call uses a new recorder, so the returned lines belong to this change alone. Note the
  // argument order: the worded set comes last here but before the hug variant in
  // compose_change_log.
  std::vector<std::string> Compose(unit::unit_t& unit, const condition_ids_t& before,
                                   const condition_ids_t& after, std::int32_t hug_variant = 0,
                                   bool release = false, const logic::worded_set_t& worded = {}) {
    Recorder recorder;
    recorder.release_answer = release;
    logic::compose_change_log(unit, before, after, worded, hug_variant, recorder.Hooks());
    return recorder.calls;
  }
};

TEST_F(ComposerTest, EdgeCasesCallTheirHooksInStepOrder) {
  struct Case {
    const char* what;
    condition_ids_t before;
    condition_ids_t after;
    std::int32_t hug_variant;
    bool release;
    std::vector<std::string> calls;
  };
  // Whole call lists are compared, so an extra call fails as much as a missing one. In the case of
  // release true, five conditions end but three lines are logged, because kRelease and kDrain have
  // no end text.
  const std::vector<Case> cases = {
      {"equal lists: only the face", {kPoison, kSecond}, {kPoison, kSecond}, 0, false, {"face -1"}},
      {"kept and gained ids are never worded", {kPoison}, {kPoison, kSecond}, 0, false, {"face -1"}},
      {"lost ids are worded in list order",
       {kPoison, kSecond},
       {},
       0,
       false,
       {"face -1", "log m24 0", "log m27 0"}},
      {"hug end, variant 0", {kHug}, {}, 0, false, {"face -1", "log m154 0"}},
      {"hug end, variant 1", {kHug}, {}, 1, false, {"face -1", "log m155 0"}},
      {"0x24000015 ends at timing 2", {kTimed}, {}, 0, false, {"face -1", "log m47 2"}},
      {"0x24000004 ends paired", {kPaired}, {}, 0, false, {"face -1", "log m33 0 paired"}},
      {"no end text past the first 54 ids", {0x24000037}, {}, 0, false, {"face -1"}},
      {"sight gained", {}, {kSight}, 0, false, {"sight 1", "face -1"}},
      {"release true skips form, sight and level",
       {kPoison, kSight, kRelease, kDrain, kSize},
       {},
       0,
       true,
       {"release", "face -1", "log m24 0", "log m39 0", "log m271 0"}},
      {"release false goes on",
       {kSight, kRelease, kDrain},
       {},
       0,
       false,
       {"release", "sight 0", "level 0 restored m3", "face -1", "log m39 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new unit for each case, since composing may raise the level or swap the shown record, and
    // that would leak into the next case.
    auto unit = Unit(0x0100);
    EXPECT_EQ(Compose(*unit, c.before, c.after, c.hug_variant, c.release), c.calls);
  }
}

// Checks the first call only. A change is quiet when the lists account for it, by a lost disguise
// or by the marker of what changed; kMarkerA does not excuse a new size, so that case is loud.
TEST_F(ComposerTest, TheFormStepIsQuietOnlyForExpectedChanges) {
  struct Case {
    const char* what;
    std::int32_t type;
    std::int32_t base;
    condition_ids_t before;
    condition_ids_t after;
    std::string actor;
  };
  // The unit shows another record first, so that its base record is a change.
  const std::vector<Case> cases = {
      {"disguise lost alone: quiet",
       0x0000,
       kBase,
       {kDisguise},
       {},
       "actor 0 size 1.000000 quiet marker 0 hp 50"},
      {"form A ends under its marker: quiet",
       0x0000,
       kBase,
       {kFormA},
       {kMarkerA},
       "actor 0 size 1.000000 quiet marker 0 hp 50"},
      {"the size changes without its marker: loud",
       0x0000,
       kBase,
       {kFormA},
       {kSize, kMarkerA},
       "actor 0 size 0.750000 loud marker 0 hp 50"},
      {"the size changes under its marker: quiet",
       0x0000,
       kBase,
       {},
       {kSize, kMarkerSize},
       "actor 0 size 0.750000 quiet marker 0 hp 50"},
      {"form A with no special bits: 0x122",
       0x0000,
       kBase,
       {},
       {kFormA},
       "actor 0 size 1.000000 loud marker 0 hp 60"},
      {"grade 2 with bit 9: 0x124",
       0x0200,
       kGradeTwo,
       {},
       {kFormA},
       "actor 292 size 1.000000 loud marker 0 hp 80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto unit = Unit(c.type, c.base);
    unit->info = velkor::info::find_unitinf(kShown);
    // HP equals the gauge of kShown, so the gain in gauge brings it to the new gauge exactly: 40 +
    // (50 - 40) = 50 for the base record, 60 for 0x122 and 80 for 0x124.
    unit->raw_hp = 40.0;
    const std::vector<std::string> calls = Compose(*unit, c.before, c.after);
    // The actor line is followed at least by the face line. ASSERT ends the test here, before
    // calls[0] could be read from an empty list.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], c.actor);
  }
}

TEST_F(ComposerTest, HpIsToppedUpByTheGaugeGainOrClampedWhenAnEnemyLeavesFormB) {
  // Gauge 40 -> 50: HP 30 gains the 10 whole points.
  auto grown = Unit(0x0000);
  grown->info = velkor::info::find_unitinf(kShown);
  grown->raw_hp = 30.0;
  Compose(*grown, {kDisguise}, {});
  // Compares pointers: the unit shows its base record itself again, not merely an equal one.
  EXPECT_EQ(grown->info, grown->base_info);
  EXPECT_DOUBLE_EQ(grown->raw_hp, 40.0);

  // An enemy leaving form B keeps its raw HP within 1 and the new gauge.
  auto enemy = Unit(0x0100);
  enemy->info = velkor::info::find_unitinf(kShown);
  enemy->raw_hp = 75.0;
  Compose(*enemy, {0x24000012}, {});
  // 75 is above the new gauge of 50 and is cut to it. The 10 points of gauge gain are not added in
  // this case.
  EXPECT_DOUBLE_EQ(enemy->raw_hp, 50.0);
  // The compose before returned the unit to its base record, so it must show kShown again for the
  // next one to be a change of form. HP 0 then becomes 1, not the 10 that a top-up would give.
  enemy->info = velkor::info::find_unitinf(kShown);
  enemy->raw_hp = 0.0;
  Compose(*enemy, {0x24000012}, {});
  EXPECT_DOUBLE_EQ(enemy->raw_hp, 1.0);
}

TEST_F(ComposerTest, LevelDrainEndsWithOneLevelBackButNotForThePlayer) {
  auto unit = Unit(0x0100);
  unit->level = 4;
  Compose(*unit, {kDrain}, {});
  EXPECT_EQ(unit->level, 5);
  auto player_side = Unit(0x0001);
  player_side->level = 4;
  // For type 0x0001 the level hook is not called either; the face line is the only trace of the
  // change.
  EXPECT_EQ(Compose(*player_side, {kDrain}, {}), std::vector<std::string>{"face -1"});
  EXPECT_EQ(player_side->level, 4);
}

TEST_F(ComposerTest, HugEndSetsThePartnerDownAndAGainedHugNamesItsPartner) {
  auto holder = Unit(0x0100);
  auto partner = Unit(0x0001);
  partner->area = {3, 3, 4, 4};
  const std::shared_ptr<unit::hug_t> hug = unit::begin_hug(*holder, *partner);
  // The cells decide where the hug's end puts the partner. It stands at (3, 3) before and goes to
  // partner_cell (2, 1), keeping its width of one cell, hence x1 = 3.
  hug->holder_cell = {1, 1};
  hug->holder_cell_2 = {1, 1};
  hug->partner_cell = {2, 1};
  const std::string serial = std::to_string(partner->serial);
  // Gaining the condition only announces the hug and leaves it in force. The next call depends on
  // that, as it ends the same hug.
  EXPECT_EQ(Compose(*holder, {}, {kHug}), (std::vector<std::string>{"hug " + serial + " held", "face -1"}));
  EXPECT_EQ(Compose(*holder, {kHug}, {}),
            (std::vector<std::string>{"hug " + serial + " released", "face -1", "log m154 0"}));
  EXPECT_FALSE(holder->hug);
  EXPECT_EQ(partner->area.x0, 2);
  EXPECT_EQ(partner->area.z0, 1);
  EXPECT_EQ(partner->area.x1, 3);
}

TEST_F(ComposerTest, TheDisplayFollowsTheConditionFlagsOfTheRecordsThatUseThem) {
  // Without flag byte 75 bit 0 only 0x24000004 would count, so nothing shows.
  auto plain = Unit(0x0100);
  // The arguments are the lists before and after. A face of -1 means that no condition sets one.
  const logic::condition_display_t none = logic::get_condition_display(*plain, {}, {0x24000020});
  EXPECT_TRUE(none.passives.empty());
  EXPECT_EQ(none.face, -1);
  auto flagged = Unit(0x0100, kFlagged);
  const logic::condition_display_t shown = logic::get_condition_display(*flagged, {}, {0x24000020});
  EXPECT_EQ(shown.passives, (std::vector<std::pair<std::int32_t, bool>>{{2, true}}));
  EXPECT_EQ(shown.face, 2);
  // A lost condition reports the same passive number with false, so the display can switch off
  // what it had switched on.
  const logic::condition_display_t ended = logic::get_condition_display(*flagged, {0x24000020}, {});
  EXPECT_EQ(ended.passives, (std::vector<std::pair<std::int32_t, bool>>{{2, false}}));
}

// Needs a real enemy_unit_t in place of FormUnit, because the picked spawn form is kept in the
// enemy's ai. Asking for the disguise form again after the change must give the same record.
TEST_F(ComposerTest, AnEnemyInDisguiseShowsItsSpawnFormQuietlyWithItsName) {
  unit::enemy_args_t args;
  args.owner = current_system();
  args.serial = unit::take_serial(*current_system()->next_serial);
  args.info = velkor::info::find_unitinf(kDisguisedRace);
  args.type = 0x0100;
  auto enemy = std::make_shared<unit::enemy_unit_t>(args);
  current_system()->units[enemy->serial] = enemy;
  const std::vector<std::string> calls = Compose(*enemy, {}, {kDisguise});
  ASSERT_GE(calls.size(), 1u);
  // rfind with position 0 returns 0 only when the line starts with this text. The HP after it is
  // left open, since this unit does not use FormUnit's simple gauge.
  EXPECT_EQ(calls[0].rfind("actor 0 size 1.000000 quiet marker 3 hp ", 0), 0u) << calls[0];
  EXPECT_NE(calls[0].find(" text Rock"), std::string::npos) << calls[0];
  EXPECT_EQ(enemy->info, velkor::info::find_unitinf(kRock));
  ASSERT_TRUE(enemy->ai && enemy->ai->spawn_pick);
  EXPECT_EQ(logic::get_disguise_form(*enemy).record, velkor::info::find_unitinf(kRock));
}

TEST_F(ComposerTest, AnUnsetHookChangesNothing) {
  auto unit = Unit(0x0100);
  unit->info = velkor::info::find_unitinf(kShown);
  unit->level = 3;
  Recorder recorder;
  logic::change_hooks_t hooks = recorder.Hooks();
  // One missing hook stops the whole change, even though this one asks for form, level and text.
  // The check has to come before the first step, or the unit would be left half changed.
  hooks.passive = nullptr;
  logic::compose_change_log(*unit, {kDisguise, kDrain, kPoison}, {}, {}, 0, hooks);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(unit->info, velkor::info::find_unitinf(kShown));
  EXPECT_EQ(unit->level, 3);
}

TEST_F(ComposerTest, EveryOneOfTheFirst54IdsEndsWithItsMessageOrNone) {
  const std::map<std::int32_t, std::string> worded = {
      {0x01, "m24"},  {0x02, "m27"},  {0x03, "m30"},  {0x04, "m33"},  {0x05, "m36"},  {0x06, "m39"},
      {0x07, "m154"}, {0x08, "m42"},  {0x09, "m42"},  {0x0a, "m50"},  {0x0b, "m50"},  {0x0c, "m53"},
      {0x0d, "m53"},  {0x0e, "m56"},  {0x0f, "m56"},  {0x10, "m65"},  {0x11, "m76"},  {0x15, "m47"},
      {0x17, "m50"},  {0x1a, "m171"}, {0x1b, "m68"},  {0x1f, "m189"}, {0x21, "m192"}, {0x22, "m79"},
      {0x23, "m227"}, {0x32, "m267"}, {0x35, "m271"}, {0x36, "m274"}};
  auto unit = Unit(0x0100);
  // Runs from 0 to 0x37, one id beyond either end of the 54 (0x36 is 54), so both borders are
  // covered. Ids missing from the map must give no text.
  for (std::int32_t n = 0; n <= 0x37; ++n) {
    SCOPED_TRACE(n);
    const logic::condition_end_text_t end = logic::condition_end_text(*unit, 0x24000000 + n, 0);
    const auto found = worded.find(n);
    if (found == worded.end()) {
      EXPECT_FALSE(end.text);
      continue;
    }
    ASSERT_TRUE(end.text);
    EXPECT_EQ(*end.text, found->second);
    EXPECT_EQ(end.timing, n == 0x15 ? 2 : 0);
    EXPECT_EQ(end.paired, n == 0x04);
  }
  // The low digits match kPoison, but the upper ones do not: the whole id decides.
  EXPECT_FALSE(logic::condition_end_text(*unit, 0x25000001, 0).text);
}

TEST_F(ComposerTest, WordedIdsGetNoLine) {
  auto unit = Unit(0x0100);
  // A worded id is dropped from the end texts only; the other lost id still gets its line.
  EXPECT_EQ(Compose(*unit, {kPoison, kSecond}, {}, 0, false, {kPoison}),
            (std::vector<std::string>{"face -1", "log m27 0"}));
}

}  // namespace
