// Skills through the battle's game-data interface: the preview's marks, arrow and parked units,
// and the standard attack handed over as a turn.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/io/battle_io.h"
#include "battle/unit/valet.h"
#include "data/party/player_status_record.h"
#include "tests/battle/io/battle_io_fixture.h"

namespace battle_skill_operations_test {

using velkor::battle::io_t;

// Builds skill records in memory, hands them to the battle's game-data interface and checks both
// what the interface returns and what the view's play log recorded. Records start zero-filled, so
// a field that a test doesn't set is zero, and single flag bytes are set by offset. The fixture's
// SetUp puts a player at {2, 1} first, since previews, attacks and names are worked out around a
// player. The tests then change the player's facing, the floor, the units or the chosen attack and
// ask again through Io().
velkor::info::skillinf_t Skill(std::int32_t id, std::int32_t kind = 0, std::int32_t parameter = 0,
                               float reach = 0.0f) {
  auto record = game_tables::Zeroed<velkor::info::skillinf_t>();
  record.id = id;
  record.effect_kind = kind;
  record.params[0] = parameter;
  record.factors[0] = reach;
  return record;
}

using plan_t = std::array<std::shared_ptr<void>, 4>;

class SkillOperationsTest : public battle_test::BattleIoFixture {
 protected:
  void SetUp() override {
    BattleIoFixture::SetUp();
    player_ = AddRealPlayer({2, 1});
  }
  // Reads the whole play log, so a test that counts arrows has to clear the log before the call it
  // measures.
  std::vector<std::vector<double>> Arrows() {
    std::vector<std::vector<double>> arrows;
    for (const auto& command : View().play_log)
      if (command.operation == "arrow") arrows.push_back(command.numbers);
    return arrows;
  }
  std::shared_ptr<velkor::battle::unit::player_unit_t> player_;
};

TEST_F(SkillOperationsTest, TwoEqualPreviewsShareTheirMarks) {
  const auto io = Io();
  const auto skill = Skill(0x10000100);
  const auto first = io->prepare_skill_use(&skill);
  // Both previews stay alive until the comparison. Two live objects can't have one address, so
  // equal pointers prove that the marks are shared and not merely made alike.
  const auto second = io->prepare_skill_use(&skill);
  ASSERT_TRUE(first.plan);
  // The plan is type-erased and static_pointer_cast checks nothing at run time, so plan_t must
  // match the array type that the interface stores: four shared pointers.
  const auto& a = *std::static_pointer_cast<plan_t>(first.plan);
  const auto& b = *std::static_pointer_cast<plan_t>(second.plan);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(a[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_FALSE(first.below);
}

TEST_F(SkillOperationsTest, APreviewPutsEveryParkedUnitBack) {
  LoadFloor({"11011111", "11011111", "11011111", "11011111"});
  // SetUp's player stood at {2, 1}, which is in the column of zeros on this floor. The new player
  // stands at column 1 and the other unit at column 5, one on each side of that column.
  player_ = AddRealPlayer({1, 1});
  auto other = AddPlayer({5, 2});
  other->type = 0;
  auto skill = Skill(0x10000101);
  // The flag is bit 3 of the byte at offset 0x53, written through a byte pointer.
  reinterpret_cast<std::uint8_t*>(&skill)[0x53] = 0x08;
  const auto before = other->area;
  Io()->prepare_skill_use(&skill);
  EXPECT_EQ(other->area, before);
  // An x0 of 327670 is the mark of a unit that is still parked. The loop goes over the whole unit
  // map, so it covers the player as well as the other unit.
  for (const auto& [serial, unit] : system_->units) EXPECT_NE(unit->area.x0, 327670) << serial;
}

TEST_F(SkillOperationsTest, AShotDrawsItsArrowAlongTheFacing) {
  struct Case {
    std::int32_t dir;
    float reach;
    bool below;
    double value;
  };
  // The length is the reach to the power 0.8333333, but at least 0.01: a reach of 2 gives about
  // 1.78 and 0.5 gives about 0.56. A reach of 0.0001 would give about 0.0005 and is raised to
  // 0.01. A negative reach has no real power with this exponent, so -3 must end at 0.01 too and
  // not as a NaN.
  for (const Case& c :
       {Case{0, 2.0f, false, std::pow(2.0f, 0.8333333f)}, Case{4, 0.5f, true, std::pow(0.5f, 0.8333333f)},
        Case{2, -3.0f, false, 0.01}, Case{3, 0.0001f, true, 0.01}}) {
    // Without this the arrows of earlier cases would still be counted and the size check of 1
    // would fail from the second case on.
    View().play_log.clear();
    player_->dir = c.dir;
    const auto skill = Skill(0x10000102, 1, 5, c.reach);
    const auto preview = Io()->prepare_skill_use_ex(&skill, nullptr);
    EXPECT_EQ(preview.below, c.below) << c.dir;
    const auto arrows = Arrows();
    ASSERT_EQ(arrows.size(), 1u) << c.dir;
    // Slot 6 holds the length. The log keeps doubles, so the value is narrowed to float and
    // compared with a tolerance of a few float steps.
    EXPECT_FLOAT_EQ(static_cast<float>(arrows[0][6]), static_cast<float>(c.value)) << c.dir;
    EXPECT_FLOAT_EQ(static_cast<float>(arrows[0][4]), 3.75f) << "the end's height";
  }
}

TEST_F(SkillOperationsTest, TheStandardAttackSubstituteSubmitsAnAttack) {
  auto skill = Skill(0x22FFFFFF);
  // Bit 7 of the byte at offset 0x54 makes the record a substitute for the standard attack; the
  // second skill below lacks it and is used as a skill.
  reinterpret_cast<std::uint8_t*>(&skill)[0x54] = 0x80;
  // The node begins in its waiting state, so the attack can be handed over as the player's
  // command. The checks after the call read what that leaves behind: command 3, the repeat
  // swallowed and one turn counted.
  node_->command_wait = true;
  EXPECT_EQ(Io()->use_skill_or_attack(&skill, &state_), io_t::scheduled);
  EXPECT_EQ(node_->last_command, 3);
  EXPECT_TRUE(node_->swallow_repeat);
  EXPECT_EQ(turns_, 1);
  const auto other = Skill(0x10000103);
  EXPECT_EQ(Io()->use_skill_or_attack(&other, &state_), io_t::scheduled);
  // The list is compared after both calls, so it also proves that the substitute never went
  // through as a skill use.
  EXPECT_EQ(used_skills_, (std::vector<std::int32_t>{0x10000103}));
  EXPECT_EQ(Io()->use_skill_or_attack(nullptr, &state_), io_t::refused);
}

TEST_F(SkillOperationsTest, DisplayNamesTakeTheSubstituteOrTheCompanionName) {
  constexpr std::int32_t kAttack = 0x10000204, kCall = 0x10000200, kSummon = 0x10000201, kBark = 0x10000202,
                         kHowl = 0x10000203;
  // Table 1 holds four texts for a skill: the second is the name normally shown and the last is
  // the companion's name. Table 8 holds the names that a chosen attack can bring of its own.
  WriteTexts({{1,
               {{kAttack, {"Attack0", "Attack", "", ""}},
                {kCall, {"Call0", "Call", "", "Pip"}},
                {kSummon, {"Summon0", "Summon", "", "Tam"}},
                {kBark, {"Bark0", "Bark", "", "Rex"}},
                {kHowl, {"Howl0", "Howl", "", ""}}}},
              {8, {{0x10000001, {"Strike (as you)"}}, {0x220000F1, {"Own attack"}}}}});
  std::vector<velkor::info::skillinf_t> effects;
  // Effect records carry the skill's id with bit 0x800000 set, so 0x10000200 becomes 0x10800200.
  // The bark gets kind 74 where the others get 75, which is why its companion name must not be
  // used.
  for (const auto& [id, kind] : {std::pair{kCall, 75}, {kSummon, 75}, {kBark, 74}, {kHowl, 75}})
    effects.push_back(Skill(id | 0x800000, kind));
  Write<velkor::info::skillinf_t>("btSkill", effects);
  // The summon is left out on purpose: it has a companion name and the right effect kind but no
  // unit on the floor. The races are kept apart by the id's last digit, so the bark's 0x10000202
  // gives 0x21000042.
  for (const std::int32_t value : {kCall, kBark, kHowl}) {
    const std::int32_t race = 0x21000040 + value % 16;
    // The valet is given a plain pointer to this record. Holding the records by unique_ptr keeps
    // their addresses fixed when the vector grows.
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::UnitInfo(race)));
    velkor::battle::unit::valet_args_t args;
    args.owner = system_;
    args.serial = velkor::battle::unit::take_serial(*system_->next_serial);
    args.info = infos_.back().get();
    args.cell = {4, 2};
    args.type = 2;
    // This value ties the valet to the skill that called it, and is how a call can tell that its
    // own companion is out.
    args.stored_value = value;
    system_->units[args.serial] = std::make_shared<velkor::battle::unit::valet_unit_t>(args);
  }
  auto substitute = Skill(kAttack);
  reinterpret_cast<std::uint8_t*>(&substitute)[0x54] = 0x80;
  const auto plain = Skill(kAttack);

  struct Case {
    const char* what;
    std::int32_t id;
    const velkor::info::skillinf_t* record;
    std::int32_t chosen;
    const char* name;
  };
  for (const Case& c : {
           Case{"the chosen attack's own name", kAttack, &substitute, 0x10000001, "Strike (as you)"},
           Case{"a chosen attack without one", kAttack, &substitute, 0x10000005, "Attack"},
           Case{"the standard attack's profile flag", kAttack, &substitute, 0x22FFFFFF, "Attack"},
           Case{"a record that substitutes nothing", kAttack, &plain, 0x10000001, "Attack"},
           Case{"no record", kAttack, nullptr, 0x10000001, "Attack"},
           Case{"a companion's call while it is out", kCall, nullptr, 0, "Pip"},
           Case{"a call whose companion is not out", kSummon, nullptr, 0, "Summon"},
           Case{"a companion out for a skill of another effect", kBark, nullptr, 0, "Bark"},
           Case{"a call without a third name", kHowl, nullptr, 0, "Howl"},
       }) {
    velkor::data::player_status().get_for_write().kind58_id = c.chosen;
    EXPECT_STREQ(Io()->get_display_name(c.id, c.record).c_str(), c.name) << c.what;
  }

  // The loop's last case left 0 here. The chosen attack is set again so that the missing player is
  // the only reason for the plain name.
  velkor::data::player_status().get_for_write().kind58_id = 0x10000001;
  system_->units.erase(player_->serial);
  // The fixture's player_ still keeps the unit alive after the erase, so the cache must be cleared
  // too or the player could still be found through it.
  system_->player_cache.reset();
  EXPECT_STREQ(Io()->get_display_name(kAttack, &substitute).c_str(), "Attack") << "no player";
}

}  // namespace battle_skill_operations_test
