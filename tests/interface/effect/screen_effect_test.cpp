// Screen effects over actors: the effect table's timing, parameters and paths, the sound of only
// one path, the special ids, the pop-ups and the single-unit effects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/effect_update.h"
#include "interface/effect/effect_paths.h"
#include "interface/effect/effect_tables.h"
#include "interface/effect/popups.h"
#include "interface/effect/unit_effects.h"
#include "tests/interface/effect/effect_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using effect_view_test::Effect;
using effect_view_test::EffectViewFixture;
using effect_view_test::kHeldId;
using effect_view_test::kPlainId;
using effect_view_test::Singly;
using velkor::Interface::effect_source_t;
using velkor::Interface::effect_targets_t;
using velkor::Interface::effectinf_t;
using float_point_t = velkor::battle::float_point_t;
using grid_rect_t = velkor::battle::grid_rect_t;

// byte.bit of the effect record's flags.
void Set(effectinf_t& record, int byte, int bit) { record.flags[byte - 8] |= static_cast<std::uint8_t>(1u << bit); }

class ScreenEffect : public EffectViewFixture {
 protected:
  std::shared_ptr<velkor::driver::node_t> Command(std::int32_t key, const effect_source_t& source,
                                                  const effect_targets_t& targets) {
    // The last argument, left empty here, is the callback that moves the source side; a test that
    // needs one calls make_effect_command itself.
    return velkor::Interface::make_effect_command(*view_, key, source, targets, {});
  }
  // Unit 21's sprite actor on cell (2, 2).
  std::shared_ptr<velkor::Interface::actor_t> SpriteAt22() {
    Write({actor_test::SpriteRecord(actor_test::kRace)});
    return Add(21, 2, 2);
  }
};

TEST_F(ScreenEffect, TravelMovesEveryTimingPointByTheDistanceInCells) {
  effectinf_t travelling = Effect(1, kPlainId);
  travelling.travel_time = 0.2;
  travelling.times[0] = 0.1;
  travelling.times[1] = 0.3;
  travelling.times[2] = 0.5;
  Set(travelling, 8, 0);
  effectinf_t fixed = travelling;
  fixed.key = 2;
  // Byte 8 is flags[0], so this clears the 8.0 flag copied from the first record and leaves the
  // times alone.
  fixed.flags[0] = 0;
  WriteEffects({travelling, fixed});
  // From (1, 1) to (4, 1) is 3 cells, so the travel takes 3 × 0.2 = 0.6, which comes first and is
  // added to the other three: 0.1 + 0.6 = 0.7, then 0.9 and 1.1.
  const std::array<double, 4> moved = velkor::Interface::effect_timing(1, {1.0f, 1.0f}, {4.0f, 1.0f});
  EXPECT_NEAR(moved[0], 0.6, 1e-12);
  EXPECT_NEAR(moved[1], 0.7, 1e-12);
  EXPECT_NEAR(moved[2], 0.9, 1e-12);
  EXPECT_NEAR(moved[3], 1.1, 1e-12);
  // Without 8.0 the distance has no effect: the travel time stays 0.2 and the points stay as
  // recorded.
  EXPECT_EQ(velkor::Interface::effect_timing(2, {1.0f, 1.0f}, {4.0f, 1.0f}),
            (std::array<double, 4>{0.2, 0.1, 0.3, 0.5}));
  // No record has key 3, and the answer is four zeros.
  EXPECT_EQ(velkor::Interface::effect_timing(3, {1.0f, 1.0f}, {4.0f, 1.0f}), (std::array<double, 4>{}));
}

TEST_F(ScreenEffect, ParametersComeFromTheFirstFlagThatApplies) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> flags;
    std::int32_t player;
    double first, second;
    bool first_integer;
  };
  // The player number is the key the flags draw on. For the first parameter, in tens, 17 gives 10.
  // For the second, 10.2 with 10.3 exchanges the tens: 17 gives 20 and 29 gives 10. Under 10.1 the
  // tens flag changes nothing and 17 stays 17.
  const Case cases[] = {
      {"the record's values", {}, 17, 2.75, -1.5, false},
      {"9.2 wins over 9.1, 10.1 and 8.3", {{9, 2}, {9, 1}, {10, 1}, {8, 3}}, 17, 0.0, -1.5, false},
      {"10.1: the key, never in tens", {{10, 1}, {10, 3}}, 17, 17.0, -1.5, false},
      {"9.1: the key", {{9, 1}}, 17, 17.0, -1.5, false},
      {"9.1 with 10.3: in tens", {{9, 1}, {10, 3}}, 17, 10.0, -1.5, false},
      {"8.3: the travel time", {{8, 3}}, 17, 0.4, -1.5, false},
      {"10.2 with 10.3: 17 gives 20", {{10, 2}, {10, 3}}, 17, 2.75, 20.0, false},
      {"10.2 alone: 17 gives 0", {{10, 2}}, 17, 2.75, 0.0, false},
      {"10.2 with 10.3: 29 gives 10", {{10, 2}, {10, 3}}, 29, 2.75, 10.0, false},
      {"8.6: truncated", {{8, 6}}, 17, 2.0, -1.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    effectinf_t record = Effect(1, kPlainId);
    // Neither 2.75 nor -1.5 equals a value the flags bring in here, so the result tells which
    // source was used.
    record.param1 = 2.75f;
    record.param2 = -1.5f;
    for (const auto& [byte, bit] : c.flags) Set(record, byte, bit);
    const velkor::Interface::effect_params_t params = velkor::Interface::choose_effect_params(record, c.player, 0.4);
    EXPECT_DOUBLE_EQ(params.first.value, c.first);
    EXPECT_DOUBLE_EQ(params.second.value, c.second);
    EXPECT_EQ(params.first.integer, c.first_integer);
  }
  effectinf_t integer = Effect(1, kPlainId);
  integer.param1 = -2.75f;
  Set(integer, 8, 6);
  // Truncation goes towards zero: -2.75 gives -2, where rounding down would give -3. The value is
  // read as an integer because 8.6 stores it in that form.
  EXPECT_EQ(velkor::Interface::choose_effect_params(integer, 0, 0.0).first.bits().AsInt(), -2);
}

// Every effect of every action makes its command: once one has been made, the next one and its
// paths take no block from the heap, and it fires where the first did.
TEST_F(ScreenEffect, AWarmEffectCommandIsMadeWithoutTheHeap) {
  WriteEffects({Effect(1, kPlainId)});
  effect_source_t source;
  source.point = {0.0f, 0.0f};
  effect_targets_t targets;
  for (float x : {1.0f, 2.0f, 3.0f}) targets.points.push_back({x, 1.0f});
  // This first run may allocate, which readies what the second one reuses; it also gives the
  // positions to compare with.
  Reach(Command(1, source, targets));
  const auto first = recorder_.dispatched;
  recorder_.dispatched.clear();
  std::shared_ptr<velkor::driver::node_t> again;
  {
    // The counter lives in its own block so that it covers the making of the command alone; the
    // pointer is declared outside to keep the command for Reach.
    const test_support::AllocationCount allocations;
    again = Command(1, source, targets);
    EXPECT_EQ(allocations.count(), 0);
  }
  Reach(again);
  ASSERT_EQ(recorder_.dispatched.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(recorder_.dispatched[i].request.position, first[i].request.position);
  }
}

// Of five paths only one is fired at full volume: the first one, fired last, or with 9.6 the last
// one, fired first; the settings come back exactly.
TEST_F(ScreenEffect, OnlyOnePathOfManyPlaysWithSound) {
  effectinf_t forward = Effect(1, kPlainId);
  effectinf_t backward = Effect(2, kPlainId);
  Set(backward, 9, 6);
  WriteEffects({forward, backward});
  effect_source_t source;
  source.point = {0.0f, 0.0f};
  effect_targets_t targets;
  for (float x : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) targets.points.push_back({x, 1.0f});
  auto end_x = [](float grid_x) { return velkor::battle::grid_axis_to_world(grid_x, 8, false); };
  struct Case {
    std::int32_t key;
    std::vector<float> order;  // grid x of the targets in firing order
    float loud;
  };
  // Key 1 fires targets 2 to 5 and then the first, which is the loud one. Key 2, with 9.6, runs
  // backwards from 5 to 1, and its loud path is the 5, fired at the start.
  const Case cases[] = {{1, {2.0f, 3.0f, 4.0f, 5.0f, 1.0f}, 1.0f}, {2, {5.0f, 4.0f, 3.0f, 2.0f, 1.0f}, 5.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    recorder_.dispatched.clear();
    Reach(Command(c.key, source, targets));
    ASSERT_EQ(recorder_.dispatched.size(), 5u);
    int loud = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      const auto& seen = recorder_.dispatched[i];
      // In an unswapped path request.position is the far end, at the target, and not the start, so
      // it identifies which target a dispatch belongs to.
      EXPECT_EQ(seen.request.position.x, end_x(c.order[i]));
      const bool full = seen.volumes.sound_effect == 8000 && seen.volumes.voice == 6001;
      const bool muted = seen.volumes.sound_effect == 0 && seen.volumes.voice == 0;
      // Both volumes must change together: one muted and the other not is neither full nor muted,
      // and fails.
      EXPECT_TRUE(full || muted);
      if (full) {
        ++loud;
        EXPECT_EQ(seen.request.position.x, end_x(c.loud));
      }
      EXPECT_TRUE(seen.inherit);
    }
    EXPECT_EQ(loud, 1);
    EXPECT_EQ(velkor::Interface::current_effect_volumes().sound_effect, 8000);
    EXPECT_EQ(velkor::Interface::current_effect_volumes().voice, 6001);
  }
}

TEST_F(ScreenEffect, PathsRiseSwapAndMirrorTheirParameters) {
  effectinf_t record = Effect(1, kPlainId);
  record.height = 1.0f;
  record.start_level = 0.5f;
  record.end_level = 0.25f;
  record.param1 = 3.0f;
  record.size = 2.0f;
  Set(record, 9, 7);
  effectinf_t swapped = record;
  swapped.key = 2;
  Set(swapped, 8, 1);
  effectinf_t widened = record;
  widened.key = 3;
  Set(widened, 8, 2);
  WriteEffects({record, swapped, widened});
  effect_source_t source;
  source.point = {3.0f, 2.0f};
  // The area runs from x 3 to 5, so it is 2 cells wide, and flag 8.2 multiplies the size by that:
  // 2.0 × 2 = 4.0.
  source.area = {3, 2, 5, 4};
  for (float target_x : {6.0f, 0.0f}) {
    SCOPED_TRACE(target_x);
    effect_targets_t targets;
    targets.points = {{target_x, 2.0f}};
    recorder_.dispatched.clear();
    Reach(Command(1, source, targets));
    Reach(Command(2, source, targets));
    Reach(Command(3, source, targets));
    ASSERT_EQ(recorder_.dispatched.size(), 3u);
    const efEffect::SEffectRequest& plain = recorder_.dispatched[0].request;
    EXPECT_EQ(plain.position.x, velkor::battle::grid_axis_to_world(target_x, 8, false));
    // A level is scaled by 5.0 and the height is added: the end is at 0.25 × 5 + 1 = 2.25 and the
    // start at 0.5 × 5 + 1 = 3.5.
    EXPECT_FLOAT_EQ(plain.position.y, 0.25f * 5.0f + 1.0f);
    // Despite its name, request.target holds the path's source end, here x 3, while position holds
    // the end at the target.
    EXPECT_EQ(plain.target.x, velkor::battle::grid_axis_to_world(3.0f, 8, false));
    EXPECT_FLOAT_EQ(plain.target.y, 0.5f * 5.0f + 1.0f);
    const bool leftward = target_x < 3.0f;
    EXPECT_FLOAT_EQ(plain.direction.x, leftward ? -1.5707964f : 1.5707964f);
    EXPECT_EQ(plain.param1.AsFloat(), leftward ? -3.0f : 3.0f) << "mirrored for a leftward path";
    EXPECT_EQ(plain.scale, 2.0f);
    const efEffect::SEffectRequest& other = recorder_.dispatched[1].request;
    // Flag 8.1 exchanges the two ends, so the swapped path is the plain one run the other way.
    EXPECT_EQ(other.position.x, plain.target.x);
    EXPECT_EQ(other.target.x, plain.position.x);
    EXPECT_EQ(recorder_.dispatched[2].request.scale, 4.0f) << "times the source's width in cells";
  }
}

// Which ends the paths have: the source alone (8.4), the grid cells (9.4, an invalid one giving
// NaN), the second list (9.5), a scatter by cells around each end, or a square end in world units
// (9.3); the order's callback moves the source side, also after a swap.
TEST_F(ScreenEffect, PathEndsFollowTheirFlags) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  effectinf_t single = Effect(1, kPlainId);
  Set(single, 8, 4);
  effectinf_t cells = Effect(2, kPlainId);
  Set(cells, 9, 4);
  effectinf_t second = Effect(3, kPlainId);
  Set(second, 9, 5);
  effectinf_t scatter = Effect(4, kPlainId);
  scatter.end_radius = 2.0f;
  scatter.start_radius = 1.0f;
  // Only the start is given an angle: its π/2 turns the one cell of scatter onto z, from 2 to 3,
  // while the ends move along x.
  scatter.start_angle = 1.5707964f;
  effectinf_t square = Effect(5, kPlainId);
  square.end_radius = 2.0f;
  Set(square, 9, 3);
  effectinf_t swapped = Effect(6, kPlainId);
  Set(swapped, 8, 1);
  WriteEffects({single, cells, second, scatter, square, swapped});
  effect_source_t source;
  source.point = {3.0f, 2.0f};
  effect_targets_t targets;
  // The first target lies right of the source at x 3 and the second left of it, and the first is
  // fired last. That is why x 0 comes before x 6 in the expected lists.
  targets.points = {{6.0f, 2.0f}, {0.0f, 2.0f}};
  targets.second = {{5.0f, 5.0f}};
  targets.cells = {{1, 1}, {velkor::battle::kInvalidCoordinate, 2}};
  auto world_x = [](float grid_x) { return velkor::battle::grid_axis_to_world(grid_x, 8, false); };
  auto world_z = [](float grid_z) { return velkor::battle::grid_axis_to_world(grid_z, 6, true); };
  struct Case {
    std::int32_t key;
    std::vector<float> end_x;  // of the paths in firing order
    float last_end_z;
  };
  // Under key 4 the ends move outwards by 2 cells, 0 to -2 and 6 to 8; under key 5 the same 2.0 is
  // in world units, so it is applied after the conversion. Key 1 ignores both targets and makes a
  // single path at the source. Key 2 fires the invalid cell first and (1, 1) last.
  const Case cases[] = {
      {1, {world_x(3.0f)}, world_z(2.0f)},
      {2, {nan, world_x(1.0f)}, world_z(1.0f)},
      {3, {world_x(5.0f)}, world_z(5.0f)},
      {4, {world_x(-2.0f), world_x(8.0f)}, world_z(2.0f)},
      {5, {world_x(0.0f) - 2.0f, world_x(6.0f) + 2.0f}, world_z(2.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    recorder_.dispatched.clear();
    Reach(Command(c.key, source, targets));
    ASSERT_EQ(recorder_.dispatched.size(), c.end_x.size());
    for (std::size_t i = 0; i < c.end_x.size(); ++i) {
      const float x = recorder_.dispatched[i].request.position.x;
      // NaN equals nothing, itself included, and would fail the near comparison, so it needs its
      // own branch.
      if (std::isnan(c.end_x[i])) {
        EXPECT_TRUE(std::isnan(x));
      } else {
        EXPECT_NEAR(x, c.end_x[i], 1e-4f);
      }
    }
    EXPECT_NEAR(recorder_.dispatched.back().request.position.z, c.last_end_z, 1e-4f);
  }
  recorder_.dispatched.clear();
  Reach(Command(4, source, targets));
  EXPECT_NEAR(recorder_.dispatched.back().request.target.z, world_z(3.0f), 1e-4f) << "the start scattered a cell";

  // These records leave the height and both levels at 0, so a y of 100 marks the end that the
  // callback moved.
  const auto lift_source = [](D3DXVECTOR3& point) { point.y += 100.0f; };
  recorder_.dispatched.clear();
  targets.points = {{6.0f, 2.0f}};
  Reach(velkor::Interface::make_effect_command(*view_, 5, source, targets, lift_source));
  Reach(velkor::Interface::make_effect_command(*view_, 6, source, targets, lift_source));
  ASSERT_EQ(recorder_.dispatched.size(), 2u);
  EXPECT_EQ(recorder_.dispatched[0].request.target.y, 100.0f);
  EXPECT_EQ(recorder_.dispatched[0].request.position.y, 0.0f);
  EXPECT_EQ(recorder_.dispatched[1].request.position.y, 100.0f) << "after a swap the source side is the end";
  EXPECT_EQ(recorder_.dispatched[1].request.target.y, 0.0f);
}

TEST_F(ScreenEffect, SpecialIdsStartTheFlashAndTheFlyingItem) {
  effectinf_t flash = Effect(1, velkor::Interface::kWhiteFlashEffect);
  flash.param1 = 0.5f;
  flash.param2 = 0.25f;
  effectinf_t slow = flash;
  slow.key = 2;
  // The sign of param1 picks the speed: 0.5 gives the instant flash and -0.5 the slow one, while
  // param2 becomes fade_out.
  slow.param1 = -0.5f;
  effectinf_t flight = Effect(3, velkor::Interface::kSpecialEffect);
  flight.param1 = 0.75f;
  WriteEffects({flash, slow, flight});
  effect_source_t source;
  source.point = {1.0f, 1.0f};
  effect_targets_t targets;
  targets.points = {{4.0f, 1.0f}};
  Reach(Command(1, source, targets));
  Reach(Command(2, source, targets));
  Reach(Command(3, source, targets));
  const auto flashes = Flashes();
  ASSERT_EQ(flashes.size(), 2u);
  EXPECT_EQ(flashes[0]->speed, velkor::Interface::screen_flash_instant);
  EXPECT_EQ(flashes[0]->fade_out, 0.25);
  EXPECT_EQ(flashes[1]->speed, velkor::Interface::screen_flash_slow);
  const auto flights = Flights();
  ASSERT_EQ(flights.size(), 1u);
  // The item flies from the target at x 4 back to the source at x 1, and param1 is its flight
  // time.
  EXPECT_EQ(flights[0]->start.x, velkor::battle::grid_axis_to_world(4.0f, 8, false));
  EXPECT_EQ(flights[0]->end.x, velkor::battle::grid_axis_to_world(1.0f, 8, false));
  EXPECT_DOUBLE_EQ(flights[0]->flight_time, 0.75);
  EXPECT_TRUE(recorder_.dispatched.empty());
  Reach(Command(4, source, targets));
  EXPECT_TRUE(recorder_.dispatched.empty()) << "an unknown key plays nothing";
}

TEST_F(ScreenEffect, NumberPopupsPickGainOrLossAndCarryTheAbsoluteValue) {
  struct Case {
    double number;
    bool flag;
    std::int32_t id;
    std::int32_t shown;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 12.7 gives 704 whatever the flag, and -3.2 gives 705. Zero and NaN are neither above nor below
  // zero, so there the flag chooses, true giving 705. The shown value loses its sign and fraction,
  // -3.2 becoming 3, and NaN comes out as INT32_MIN.
  const Case cases[] = {{12.7, false, 704, 12},      {12.7, true, 704, 12}, {-3.2, false, 705, 3},
                        {0.0, false, 704, 0},        {0.0, true, 705, 0},   {nan, true, 705, INT32_MIN},
                        {nan, false, 704, INT32_MIN}};
  const D3DXVECTOR3 at(1.0f, 2.0f, 3.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    recorder_.dispatched.clear();
    Reach(velkor::Interface::make_number_popup(view_.get(), at, c.number, c.flag));
    ASSERT_EQ(recorder_.dispatched.size(), 1u);
    const efEffect::SEffectRequest& request = recorder_.dispatched[0].request;
    EXPECT_EQ(request.id, c.id);
    EXPECT_EQ(request.param1.AsInt(), c.shown);
    EXPECT_EQ(request.param2.AsInt(), 0);
    EXPECT_EQ(request.scale, 1.0f);
    EXPECT_EQ(request.position.y, 2.0f);
    EXPECT_TRUE(recorder_.dispatched[0].inherit);
  }
}

// A unit on screen raises its pop-ups by its height (1.0 for a record without one) plus the
// extra; a unit without an actor gets them on the floor, the extra dropped too.
TEST_F(ScreenEffect, PopupsRiseByTheUnitsHeightOnlyWhenItHasAnActor) {
  // Unit 21 now has an actor and unit 22 has none, which is the difference between the paired
  // calls below.
  ASSERT_NE(SpriteAt22(), nullptr);
  const grid_rect_t area{2, 2, 3, 3};
  Reach(velkor::Interface::pop_subject(*view_, area, 21, 0.5f));
  Reach(velkor::Interface::pop_subject(*view_, area, 22, 0.5f));
  Reach(velkor::Interface::pop_level_at(*view_, area, area, 21, 5.0, false));
  Reach(velkor::Interface::pop_level_at(*view_, area, {4, 2, 5, 3}, 22, 5.0, false));
  ASSERT_EQ(recorder_.dispatched.size(), 4u);
  EXPECT_EQ(recorder_.dispatched[0].request.id, 700);
  EXPECT_FLOAT_EQ(recorder_.dispatched[0].request.position.y, 1.5f);
  EXPECT_EQ(recorder_.dispatched[1].request.position.y, 0.0f);
  const velkor::battle::world_point_t centre = velkor::battle::rect_center_to_world(area);
  EXPECT_EQ(recorder_.dispatched[2].request.position.x, centre.x);
  EXPECT_EQ(recorder_.dispatched[2].request.position.z, centre.z);
  EXPECT_FLOAT_EQ(recorder_.dispatched[2].request.position.y, 1.0f);
  // Given two areas, the pop-up stands half way between them: cells 2 and 4 put it at x 3. With
  // the same area twice it stays at that area's centre.
  EXPECT_EQ(recorder_.dispatched[3].request.position.x, velkor::battle::grid_axis_to_world(3.0f, 8, false));
}

// The effect size pair: from the actor's informer, else the defaults (2.5, 7.5).
TEST_F(ScreenEffect, PlayEffectScalesByTheUnitsSizePair) {
  const auto actor = SpriteAt22();
  ASSERT_NE(actor, nullptr);
  velkor::Interface::singlyinf_t record = Singly(1, kPlainId);
  // Only the relative pair is set, the absolute height and size staying NaN, and at 1.0 the
  // request shows the unit's size pair itself.
  record.relative_height = 1.0f;
  record.relative_size = 1.0f;
  WriteSingly({record});
  const grid_rect_t area{2, 2, 3, 3};
  Reach(velkor::Interface::play_effect(*view_, 1, area, 21, area));
  Reach(velkor::Interface::play_effect(*view_, 1, area, 99, area));
  ASSERT_EQ(recorder_.dispatched.size(), 2u);
  const float base = actor->base_scale();
  EXPECT_FLOAT_EQ(recorder_.dispatched[0].request.scale, base * actor->width() * 1.18920712f / 4.0f);
  EXPECT_FLOAT_EQ(recorder_.dispatched[0].request.position.y,
                  base * actor->height() * 1.18920712f * 1.41421356f / 2.0f);
  // Unit 99 has no actor, so the defaults apply: 1.0 × 2.5 and 1.0 × 7.5.
  EXPECT_EQ(recorder_.dispatched[1].request.scale, 2.5f);
  EXPECT_EQ(recorder_.dispatched[1].request.position.y, 7.5f);
}

TEST_F(ScreenEffect, FlashUnitPlaysAtTheDisplayPointOrNotAtAll) {
  const auto actor = SpriteAt22();
  ASSERT_NE(actor, nullptr);
  velkor::Interface::singlyinf_t record = Singly(25, kPlainId);
  // Here the absolute pair is set: the height is added to the display point's y and the size
  // becomes the scale as it is.
  record.height = 2.0f;
  record.size = 3.0f;
  WriteSingly({record, Singly(26, velkor::Interface::kWhiteFlashEffect)});
  Reach(velkor::Interface::flash_unit(*view_, 25, 21));
  // Unit 99 has no actor and key 27 has no record, so of the three calls only the first
  // dispatches.
  Reach(velkor::Interface::flash_unit(*view_, 25, 99));
  Reach(velkor::Interface::flash_unit(*view_, 27, 21));
  ASSERT_EQ(recorder_.dispatched.size(), 1u) << "no actor, no residuum, no record: nothing";
  EXPECT_EQ(recorder_.dispatched[0].request.position.x, actor->display_point().x);
  EXPECT_FLOAT_EQ(recorder_.dispatched[0].request.position.y, actor->display_point().y + 2.0f);
  EXPECT_EQ(recorder_.dispatched[0].request.scale, 3.0f);
  // Key 26 holds the white flash id, which starts a quick flash on the screen.
  Reach(velkor::Interface::flash_unit(*view_, 26, 21));
  ASSERT_EQ(Flashes().size(), 1u);
  EXPECT_EQ(Flashes()[0]->speed, velkor::Interface::screen_flash_quick);
}

// An effect handed back unlisted (a fire ball, a ground flame) by a path, a unit effect or a unit
// flash is run by the effect list to its end and freed there, not dropped unseen and leaked.
TEST_F(ScreenEffect, AnEffectHandedBackUnlistedIsRunByTheListAndFreedAtItsEnd) {
  const auto actor = SpriteAt22();
  ASSERT_NE(actor, nullptr);
  // HeldArm now builds its effects with kRegisterNone, so they do not enter the list by
  // themselves.
  recorder_.held_listed = false;
  WriteEffects({Effect(1, kHeldId)});
  WriteSingly({Singly(1, kHeldId)});
  effect_source_t source;
  effect_targets_t targets;
  targets.points.push_back({2.0f, 2.0f});
  const grid_rect_t area{2, 2, 3, 3};
  Reach(Command(1, source, targets));
  Reach(velkor::Interface::play_effect(*view_, 1, area, 21, area));
  Reach(velkor::Interface::flash_unit(*view_, 1, 21));
  // The three commands are finished, yet their effects live on, so something has taken them over.
  ASSERT_EQ(recorder_.held_alive, 3);
  efEffect::UpdateEffects(0.1);
  EXPECT_EQ(recorder_.held_updates, 3) << "each is listed and runs with the others";
  // The second update returns false, the sign for the list to free the effects, and their
  // destructors bring held_alive from 3 down to 0.
  recorder_.held_finishes = true;
  efEffect::UpdateEffects(0.1);
  EXPECT_EQ(recorder_.held_alive, 0);
}

}  // namespace
