// The actor parameters the battle hands the view for units and floor objects, and the longest
// appear motion it keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"

namespace {

using velkor::battle::system_t;
namespace unit = velkor::battle::unit;

velkor::info::unitinf_t Record(std::int32_t id, std::int32_t kind, std::int32_t category, std::uint8_t flag_a,
                               std::uint8_t flag_b, std::int32_t size = 1) {
  auto record = battle_test::UnitInfo(id, size, 50.0f, flag_a);
  record.kind = kind;
  record.family_id = category;
  // flag_b has no named member here, so it is written by offset. The cast is only right while the
  // record's layout keeps that byte at 0x47; moving a member before it would set something else
  // without any compile error.
  reinterpret_cast<std::uint8_t*>(&record)[0x47] = flag_b;
  return record;
}

// A view whose motions last as long as the test says.
class TimedView : public velkor::Interface::recording_view_t {
 public:
  using recording_view_t::recording_view_t;
  // Any motion name other than appear_motion fails the test. A serial without an entry is inserted
  // by operator[] and answers 0.0, so set the length before the unit is tracked.
  double anime_time(std::int32_t serial, const char* motion) override {
    EXPECT_STREQ(motion, "appear_motion");
    return lengths[serial];
  }
  std::map<std::int32_t, double> lengths;
};

class ActorInitTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    system_ = &StartBattle();
  }
  // The cell (3, 4) and direction 6 are fixed here because
  // UnitActorCarriesItsPlaceFlagsAndTheFloorsFieldValue compares the actor with exactly these
  // values.
  std::shared_ptr<battle_test::TestUnit> Unit(const velkor::info::unitinf_t& info, std::int32_t type) {
    auto made = battle_test::MakeUnit(system_, info, {3, 4}, *system_->next_serial);
    made->type = type;
    made->dir = 6;
    return made;
  }

  system_t* system_ = nullptr;
};

TEST_F(ActorInitTest, UnitActorKindFollowsTheTypeWord) {
  const auto one = Record(0x21000001, 1, 0, 0, 0, 1);
  const auto two = Record(0x21000002, 1, 0, 0, 0, 2);
  const auto three = Record(0x21000003, 1, 0, 0, 0, 3);
  const auto raised = Record(0x21000004, 1, 0, 0x02, 0, 1);
  struct Case {
    const velkor::info::unitinf_t* info;
    std::int32_t type;
    std::int32_t kind;
  };
  // Bit 0 beats the high byte: 0x201 gives 13 although 0x200 alone gives 9. With 0x200 set, the
  // size picks the kind: 1 gives 9, 2 gives 10, and 3 gives 11 even when 0x400 is set too. 0x400
  // alone gives 8. For 0x100, flag_a 0x02 turns 7 into 6, yet the same flag with type 0 gives 0.
  const Case cases[] = {
      {&one, 1, 13},        {&one, 2, 12},      {&three, 0x201, 13}, {&one, 0x200, 9}, {&two, 0x200, 10},
      {&three, 0x600, 11},  {&one, 0x400, 8},   {&raised, 0x100, 6}, {&one, 0x100, 7}, {&raised, 0, 0},
  };
  for (const Case& c : cases) {
    const auto made = Unit(*c.info, c.type);
    const auto init = system_->make_unit_actor_init(*made);
    EXPECT_EQ(init->kind, c.kind) << std::hex << c.type;
    EXPECT_EQ(init->footer_flag, (c.type & 1) != 0);
    // Any bit of the high byte sets pre_roll, and bit 0 sets footer_flag independently, so 0x201
    // has both and type 2 has neither.
    EXPECT_EQ(init->pre_roll, (c.type & 0xFF00) != 0);
    // Only kind 8, reached by type 0x400, takes its aura numbers from the unit. The other kinds
    // must keep the neutral pair 1.0 and 1.0.
    if (c.kind == 8) {
      EXPECT_EQ(init->aura.kind, 5);
      EXPECT_EQ(std::make_pair(init->aura.scale, init->aura.particle_size), made->get_passive119_pair());
    } else {
      EXPECT_EQ(init->aura.kind, 0);
      EXPECT_EQ(std::make_pair(init->aura.scale, init->aura.particle_size), std::make_pair(1.0f, 1.0f));
    }
  }
}

TEST_F(ActorInitTest, UnitActorCarriesItsPlaceFlagsAndTheFloorsFieldValue) {
  LoadFloor({"1111", "1111", "1111", "1111", "1111"});
  // 2.75 has an exact binary form, so the value can be compared with EXPECT_EQ after it has passed
  // through to shadow_param.
  system_->stratum->structure->field_info.value = 2.75;
  const auto info = Record(0x21000001, 1, 0, 0x08, 0, 2);
  const auto made = Unit(info, 2);
  const auto init = system_->make_unit_actor_init(*made);
  EXPECT_EQ(init->unit, made->serial);
  EXPECT_EQ(init->race, made->base_info->id);
  EXPECT_EQ(init->direction, 6);
  EXPECT_EQ(init->size, 2);
  EXPECT_EQ(init->cell[0], 3);
  EXPECT_EQ(init->cell[1], 4);
  EXPECT_TRUE(init->flag12);
  EXPECT_FALSE(init->flag_a);
  EXPECT_TRUE(init->flag_b);
  EXPECT_TRUE(init->figure_flag);
  EXPECT_EQ(init->shadow_param, 2.75);
  EXPECT_EQ(init->scale, 1.0f);
  EXPECT_EQ(init->opacity, 1.0f);
}

TEST_F(ActorInitTest, FloorObjectActorTakesItsCategoryAndKind) {
  LoadFloor({"1111"});
  system_->stratum->structure->field_info.value = -1.5;
  struct Case {
    std::int32_t kind;
    std::int32_t category;
    std::uint8_t flag_a;
    std::uint8_t flag_b;
    std::int32_t id;
    std::int32_t actor_kind;
  };
  // The actor's race is normally the category. In the third row the category 0x21FFFFFF is not
  // used and the record's own id 0x21000040 comes back instead. Kinds 6 and 11 share actor kind 2,
  // record kind 3 gives 5 or 1 depending on the rest of its row, and kind 12 ends at 0.
  const Case cases[] = {
      {6, 0x21000050, 0x01, 0, 0x21000050, 2}, {11, 0x21000050, 0, 0, 0x21000050, 2},
      {3, 0x21FFFFFF, 0x01, 1, 0x21000040, 5}, {3, 0x21000051, 0, 0, 0x21000051, 1},
      {4, 0x21000051, 0, 1, 0x21000051, 4},    {5, 0x21000051, 0, 0, 0x21000051, 3},
      {12, 0x21000051, 0, 0, 0x21000051, 0},
  };
  for (const Case& c : cases) {
    const auto info = Record(0x21000040, c.kind, c.category, c.flag_a, c.flag_b);
    unit::object_args_t args;
    args.owner = system_;
    args.serial = unit::take_serial(*system_->next_serial);
    // The object is given a pointer to this pass's record. The record is declared before the
    // object, so it is destroyed after it.
    args.info = &info;
    args.cell = {2, 0};
    const unit::lower_t object(args);
    const auto init = system_->make_lower_actor_init(object);
    EXPECT_EQ(init->unit, object.serial);
    EXPECT_EQ(init->race, c.id) << c.kind;
    EXPECT_EQ(init->kind, c.actor_kind) << c.kind;
    EXPECT_EQ(init->cell[0], 2);
    EXPECT_EQ(init->cell[1], 0);
    EXPECT_EQ(init->flag_b, c.flag_b != 0);
    EXPECT_EQ(init->flag_a, c.flag_b != 0) << "a hidden object's actor may fade out";
    EXPECT_EQ(init->shadow_param, -1.5);
  }
}

TEST_F(ActorInitTest, LongestAppearTimeRisesOnlyToFiniteLengths) {
  auto view = std::make_unique<TimedView>(*system_->advancers);
  // The reference is taken before the move, since the local pointer is empty afterwards.
  // lower_view is then set to the same object so that both view pointers name the timed view.
  TimedView& timed = *view;
  system_->view = std::move(view);
  system_->lower_view = system_->view.get();
  const auto info = Record(0x21000001, 1, 0, 0, 0);
  const auto first = Unit(info, 0x200);
  const auto second = Unit(info, 0x200);
  ASSERT_TRUE(std::isnan(system_->longest_appear_time));

  // The longest time starts as NaN. Infinity comes first to show that it is not taken as the first
  // length, which would block every finite one after it.
  timed.lengths[second->serial] = std::numeric_limits<double>::infinity();
  system_->track_appear_time(*second);
  EXPECT_TRUE(std::isnan(system_->longest_appear_time));
  timed.lengths[first->serial] = 0.5;
  system_->track_appear_time(*first);
  EXPECT_EQ(system_->longest_appear_time, 0.5) << "NaN takes the first length";
  timed.lengths[second->serial] = 0.25;
  system_->track_appear_time(*second);
  EXPECT_EQ(system_->longest_appear_time, 0.5);
  // A NaN length must leave 0.5 in place; the following 1.25 then shows that the maximum still
  // rises.
  timed.lengths[second->serial] = std::nan("");
  system_->track_appear_time(*second);
  timed.lengths[second->serial] = 1.25;
  system_->track_appear_time(*second);
  EXPECT_EQ(system_->longest_appear_time, 1.25);
}

}  // namespace
