// The sample battle's bag items that show the head-up display in play: a thrown stone whose bag
// row aims the throw (the red arrow), a bell that raises the floor's alert (the pulsing overlay),
// a charm whose motion darkens the scene, a bomb that bursts over the foe it hits, and the healing
// draught, drunk from the camp menu's belongings. Each needs its rows to agree with the rules that
// read them, or nothing shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/motion/effect_parts.h"
#include "battle/act/motion/motion.h"
#include "battle/act/orders.h"
#include "battle/act/motion/screen_parts.h"
#include "battle/logic/context/use_context.h"
#include "battle/turn/player_commands.h"
#include "battle/unit/player.h"
#include "battle_records/bt_text.h"
#include "data/items/item_list.h"
#include "battle/logic/actions/action.h"
#include "tests/battle/act/action_log_lines.h"
#include "tests/battle/sample_archive_fixture.h"
#include "tests/battle/sample_first_floor.h"
#include "tests/scene/scene_fakes.h"
#include "vlib/files/resource_names.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace sample_bag_items_test {

namespace act = velkor::battle::act;
namespace info = velkor::info;

constexpr std::int32_t kThrowingStone = 0x06000031;
constexpr std::int32_t kAlarmBell = 0x06000051;
constexpr std::int32_t kDuskCharm = 0x06000052;
constexpr std::int32_t kHealingDraught = 0x0A000001;
constexpr std::int32_t kPlayer = 10;
constexpr std::int32_t kLimeBomb = 0x06000053;
// The bag row of a kind-6 item describes the throw action, not the item's own skill.
constexpr std::int32_t kThrowAction = 0x10000020;
constexpr std::int32_t kShotKind = 1;
constexpr std::int32_t kAlertKind = 31;
constexpr std::int32_t kOwnMotion = 0x23ffffff;
constexpr std::int32_t kTraitsMessage = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kAlertRaised = 143;
constexpr std::int32_t kAlertRunOut = 144;

using SampleBagItems = battle_test::SampleArchiveTest;

// The stone is an action item, so its bag row aims the throw action; the action is a shot with a
// reach and a range, so the preview draws a full arrow rather than nothing or the smallest one.
TEST_F(SampleBagItems, TheStoneAimsTheThrowActionAsAShot) {
  const info::unitinf_t* stone = info::find_unitinf(kThrowingStone);
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->kind, 6);
  EXPECT_NE(stone->flags1 & info::unitinf_t::kIdentifiedByDefault, 0u) << "an unidentified row describes nothing";
  const info::skillinf_t* action = info::find_skillinf(kThrowAction);
  ASSERT_TRUE(action != nullptr && action->id == kThrowAction);
  EXPECT_EQ(action->effect_kind, kShotKind);
  EXPECT_GT(action->params[0], 1) << "the arrow's length in cells";
  EXPECT_GT(action->factors[0], 0.0f) << "a reach of zero or less draws the smallest arrow";
  EXPECT_FALSE(get_bt_text(1, kThrowingStone).empty());
}

// Kind-6 items have no use command in the battle's bag, so the bell, the charm and the bomb are
// of a usable kind, each with its own skill head and a motion of its own in the motion table.
TEST_F(SampleBagItems, TheBellTheCharmAndTheBombAreUsableFromTheBattleBag) {
  const act::motion_map_t motions = act::read_motion_file(GetResourcePathA(4, "btMotion"));
  for (const std::int32_t id : {kAlarmBell, kDuskCharm, kLimeBomb}) {
    SCOPED_TRACE(id);
    const info::unitinf_t* item = info::find_unitinf(id);
    ASSERT_NE(item, nullptr);
    EXPECT_GE(item->kind, 7);
    EXPECT_LE(item->kind, 10);
    const info::skillinf_t* head = info::find_skillinf(id);
    ASSERT_TRUE(head != nullptr && head->id == id);
    EXPECT_EQ(head->motion_key, kOwnMotion);
    EXPECT_NE(act::find_motion(motions, static_cast<std::uint32_t>(id), 10u), nullptr) << "no motion to play";
    EXPECT_FALSE(get_bt_text(1, id).empty());
  }
}

// The bell raises the alert for some turns and names it with the alert's own lines, which the
// sample's texts hold.
TEST_F(SampleBagItems, TheBellRaisesTheAlertForSomeTurns) {
  bool raises = false;
  for (const info::skillinf_t& effect : info::equal_range_skillinf(kAlarmBell | 0x800000)) {
    if (effect.effect_kind != kAlertKind) continue;
    raises = true;
    EXPECT_GT(effect.params[0], 0) << "the alert's turns";
    EXPECT_EQ(effect.params[2], kTraitsMessage);
  }
  EXPECT_TRUE(raises);
  for (const std::int32_t message : {kAlertRaised, kAlertRunOut})
    EXPECT_FALSE(get_bt_message(message, 0).text.empty()) << message;
}

// The charm's motion darkens the scene and lets it come back: a darkness part that asks for a
// positive level and holds it a while.
TEST_F(SampleBagItems, TheCharmsMotionDarkensTheSceneForAWhile) {
  const act::motion_map_t motions = act::read_motion_file(GetResourcePathA(4, "btMotion"));
  const act::motion_t* motion = act::find_motion(motions, static_cast<std::uint32_t>(kDuskCharm), 10u);
  ASSERT_NE(motion, nullptr);
  int darkenings = 0;
  for (const auto& [anchor, times] : motion->parts)
    for (const auto& [time, group] : times)
      for (const auto& part : group)
        if (const auto* dark = dynamic_cast<const act::dark_t*>(part.get())) {
          ++darkenings;
          EXPECT_GT(1.0 - dark->brightness, 0.0);
          EXPECT_LE(1.0 - dark->brightness, 1.0);
          EXPECT_GT(dark->hold, 0.0);
        }
  EXPECT_EQ(darkenings, 1);
}

// The sample's first floor with its player, who carries two draughts at 1 HP; the battle is
// released afterwards and the act commands run without a turn step of their own.
class SampleDraughtUse : public battle_test::SampleArchiveTest {
 protected:
  void SetUp() override {
    battle_test::SampleArchiveTest::SetUp();
    if (HasFatalFailure()) return;
    saved_runner_ = velkor::battle::logic::install_turn_runner({});
    velkor::battle::system_t* system = battle_test::StartSampleFirstFloor(kPlayer);
    ASSERT_NE(system, nullptr);
    player_ = system->get_player();
    ASSERT_NE(player_, nullptr);
    player_->store_hp(1.0);
    velkor::data::item_t draughts;
    draughts.id = kHealingDraught;
    draughts.info = info::find_unitinf(kHealingDraught);
    draughts.flags = velkor::data::item_t::kIdentified;
    draughts.stack_count = 2;
    velkor::data::bag().clear();
    velkor::data::bag().modify().push_back(draughts);
  }
  void TearDown() override {
    player_.reset();
    velkor::battle::battle_process().release_body();
    velkor::battle::logic::install_turn_runner(std::move(saved_runner_));
    battle_test::SampleArchiveTest::TearDown();
  }


  scene_test::ScopedFakes fakes_;
  velkor::battle::logic::turn_runner_t saved_runner_;
  std::shared_ptr<velkor::battle::unit::player_unit_t> player_;
};

// The belongings menu's "Use" acts with the context the battle's game-data interface makes for
// the bag row: the draught is announced, heals the one who drinks it, and one is gone.
TEST_F(SampleDraughtUse, DrinkingADraughtFromTheBagHealsTheUserAndSaysSo) {
  const info::skillinf_t* head = info::find_skillinf(kHealingDraught);
  ASSERT_TRUE(head != nullptr && head->id == kHealingDraught);
  ASSERT_FALSE(get_bt_text(1, kHealingDraught).empty());
  const double max_hp = player_->get_gauge_max_hp();
  ASSERT_GT(max_hp, 2.0);

  velkor::battle::logic::use_context_t use(0, head, 0);
  const act::orders_t orders = velkor::battle::logic::act_with_context(*player_, false, use);

  EXPECT_GT(player_->get_raw_hp(), 1.0) << "the draught heals its user";
  EXPECT_LE(player_->get_raw_hp(), max_hp);
  const std::vector<std::string> lines = battle_test::ActionLogLines(orders);
  const bool announced = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("used") != std::string::npos && line.find("Healing Draught") != std::string::npos;
  });
  std::string shown;
  for (const std::string& line : lines) shown += "\n  " + line;
  EXPECT_TRUE(announced) << "no line names the draught's use among:" << shown;
  ASSERT_EQ(velkor::data::bag().records().size(), 1u);
  EXPECT_EQ(velkor::data::bag().records()[0].stack_count, 1);
}

// The bomb bursts over the foe it hits: its motion marks the hit with the lime bomb (effect 211)
// through the singly table, and its one effect is damage that must hit first, so the burst shows
// only where the damage lands.
TEST_F(SampleBagItems, TheBombMarksItsHitWithTheLimeBomb) {
  constexpr std::int32_t kLimeBombEffect = 211;
  constexpr std::int32_t kDamageKind = 2;
  const act::motion_map_t motions = act::read_motion_file(GetResourcePathA(4, "btMotion"));
  const act::motion_t* motion = act::find_motion(motions, static_cast<std::uint32_t>(kLimeBomb), 10u);
  ASSERT_NE(motion, nullptr);
  std::vector<std::int32_t> marks;
  for (const auto& [anchor, times] : motion->parts)
    for (const auto& [time, group] : times)
      for (const auto& part : group)
        if (const auto* mark = dynamic_cast<const act::hitmark_t*>(part.get())) {
          const auto* singly = velkor::find_by_key<velkor::Interface::singlyinf_t>(mark->effect);
          marks.push_back(singly != nullptr ? singly->effect_id : -1);
        }
  EXPECT_EQ(marks, std::vector<std::int32_t>{kLimeBombEffect});

  const auto effects = info::equal_range_skillinf(kLimeBomb | 0x800000);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].effect_kind, kDamageKind);
  EXPECT_TRUE(velkor::battle::logic::needs_hit_check(effects[0]));
  EXPECT_NE(info::find_skillinf(kLimeBomb)->attack_id, 0x22000007) << "a range over the user hits no foe";
  // Without the foe bit the target search allows nobody: the bomb would be used up on no one.
  EXPECT_NE(info::find_skillinf(kLimeBomb)->flags_84 & 0x20, 0) << "the bomb may reach foes";
}

}  // namespace sample_bag_items_test
