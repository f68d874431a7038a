// Singly effects: where each target's effect lands and how large it is, the random placement
// beside a target, and the player each record selects.
#include "interface/effect/singly_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "interface/effect/effect_tables.h"
#include "tests/interface/effect/effect_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using effect_view_test::EffectViewFixture;
using effect_view_test::kPlainId;
using effect_view_test::Singly;
using velkor::Interface::place_singly;
using velkor::Interface::placement_t;
using velkor::Interface::rs_volume_t;
using velkor::Interface::singly_targets_t;
using velkor::Interface::singlyinf_t;
using velkor::Interface::size_provider_t;
using grid_rect_t = velkor::battle::grid_rect_t;

// Checks where an effect lands for each target and what the player node sends out. The placement
// tests call place_singly directly with a record, an origin area, the targets and a size provider,
// then compare the returned points and scales. The player tests first write records through the
// fixture, let play_singly look one up by key, and hand the resulting node to Reach; the recorder
// and the flash list then hold the outcome. The targets structure points at areas and ids owned by
// the test, so those arrays must outlive the calls. The random generator, the volumes and the
// inherit flag are shared state, which the tests reseed or check for restoration.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Stores the address of `area`, not a copy, so the caller's area must outlive the returned
// targets. The units pointer keeps its default.
singly_targets_t One(const grid_rect_t& area) {
  singly_targets_t targets;
  targets.count = 1;
  targets.areas = &area;
  return targets;
}

// Writes `pair` even when `answer` is false, so a declining provider also proves that a volume it
// wrote is ignored.
size_provider_t Answering(bool answer, rs_volume_t pair) {
  return [answer, pair](rs_volume_t& volume, gameid::UNIT_ID) {
    volume = pair;
    return answer;
  };
}

class SinglyPlacement : public EffectViewFixture {};

TEST_F(SinglyPlacement, HeightAndSizeComeFromTheRelativeFieldFirstThenTheAbsoluteOne) {
  struct Case {
    const char* name;
    float height, size, relative_height, relative_size;
    bool provider, answer;
    rs_volume_t pair;
    float y, scale;
  };
  // The pair is size first, height second, and a relative field multiplies it: 2 times height 4
  // gives y 8, 0.5 times size 3 gives scale 1.5, while the absolute 9 and 4 go unused. NaN marks a
  // field as absent. Without a usable pair the defaults 7.5 and 2.5 take its place, so relative
  // fields of 2 give 15 and 5.
  const Case cases[] = {
      {"relative over absolute", 9.0f, 4.0f, 2.0f, 0.5f, true, true, {3.0f, 4.0f}, 8.0f, 1.5f},
      {"absolute only", 9.0f, 4.0f, kNaN, kNaN, true, true, {3.0f, 4.0f}, 9.0f, 4.0f},
      {"no size field: scale 1", 9.0f, kNaN, kNaN, kNaN, true, true, {3.0f, 4.0f}, 9.0f, 1.0f},
      {"a NaN height of the pair is 7.5", 0.0f, 0.0f, 1.0f, 1.0f, true, true, {3.0f, kNaN}, 7.5f, 3.0f},
      {"a NaN size of the pair is 2.5", 0.0f, 0.0f, 1.0f, 1.0f, true, true, {kNaN, 4.0f}, 4.0f, 2.5f},
      {"a provider that declines", 0.0f, 0.0f, 2.0f, 2.0f, true, false, {3.0f, 4.0f}, 15.0f, 5.0f},
      {"no provider", 0.0f, 0.0f, 2.0f, 2.0f, false, false, {}, 15.0f, 5.0f},
  };
  const grid_rect_t area{2, 3, 3, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    singlyinf_t record = Singly(1, kPlainId);
    record.height = c.height;
    record.size = c.size;
    record.relative_height = c.relative_height;
    record.relative_size = c.relative_size;
    const auto placed =
        place_singly(record, area, One(area), c.provider ? Answering(c.answer, c.pair) : size_provider_t());
    ASSERT_EQ(placed.size(), 1u);
    const velkor::battle::world_point_t centre = velkor::battle::rect_center_to_world(area);
    // With a height in the record the effect stands exactly on the centre, so x and z are compared
    // bit for bit. Height and scale may come from a multiplication and get a float tolerance.
    EXPECT_EQ(placed[0].point.x, centre.x);
    EXPECT_EQ(placed[0].point.z, centre.z);
    EXPECT_FLOAT_EQ(placed[0].point.y, c.y);
    EXPECT_FLOAT_EQ(placed[0].scale, c.scale);
  }
}

// Without a height the effect stands 1.75 away on the origin's side, within 95 degrees of it,
// between 1 and 6 high; the same seed gives the same places.
TEST_F(SinglyPlacement, AutomaticHeightPlacesTheEffectBesideTheTargetTowardTheOrigin) {
  const singlyinf_t record = Singly(1, kPlainId);
  const grid_rect_t origin{1, 1, 2, 2};
  // One target is displaced along each grid axis, and the third is the origin's own area, where
  // the direction back to the origin has no length.
  const grid_rect_t targets[] = {{5, 1, 6, 2}, {1, 4, 2, 5}, {1, 1, 2, 2}};
  singly_targets_t all;
  all.count = 3;
  all.areas = targets;
  for (std::uint32_t seed : {1u, 0x9e3779b9u, 0xdeadbeefu, 12345u}) {
    SCOPED_TRACE(seed);
    // Placing draws from a shared generator and moves its state on, so the seed is set again
    // before the second call. Without that, `again` would continue the sequence and the exact
    // comparisons below would fail.
    velkor::Interface::singly_spread_generator().set_state(seed);
    const auto first = place_singly(record, origin, all, {});
    velkor::Interface::singly_spread_generator().set_state(seed);
    const auto again = place_singly(record, origin, all, {});
    ASSERT_EQ(first.size(), 3u);
    const velkor::battle::world_point_t from = velkor::battle::rect_center_to_world(origin);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(first[i].point.x, again[i].point.x);
      EXPECT_EQ(first[i].point.y, again[i].point.y);
      EXPECT_EQ(first[i].point.z, again[i].point.z);
      EXPECT_EQ(first[i].scale, 1.0f);
      const velkor::battle::world_point_t at = velkor::battle::rect_center_to_world(targets[i]);
      const float ox = first[i].point.x - at.x;
      const float oz = first[i].point.z - at.z;
      EXPECT_NEAR(std::sqrt(ox * ox + oz * oz), 1.75f, 1e-4f);
      EXPECT_GE(first[i].point.y, 1.0f);
      EXPECT_LE(first[i].point.y, 6.0f);
      // Toward the origin; for the origin's own area the base direction is -z.
      float tx = from.x - at.x, tz = from.z - at.z;
      // A zero direction would make the division below 0/0, and the resulting NaN would fail the
      // comparison.
      if (tx == 0.0f && tz == 0.0f) tz = -1.0f;
      // The dot product over both lengths is the cosine of the angle between the offset and the
      // direction to the origin; the offset's length was just checked to be 1.75. Cosine falls as
      // the angle grows, so an angle of at most 1.6580628 radians, 95 degrees, means a cosine of
      // at least about -0.087. The effect may therefore stand slightly behind the perpendicular.
      const float cosine = (ox * tx + oz * tz) / (1.75f * std::sqrt(tx * tx + tz * tz));
      EXPECT_GE(cosine, std::cos(1.6580628f) - 1e-4f);
    }
  }
}

TEST_F(SinglyPlacement, TargetsAreWalkedByTheirOwnStrides) {
  struct entry_t {
    gameid::UNIT_ID unit;
    grid_rect_t area;
    double padding;
  };
  const entry_t entries[] = {{static_cast<gameid::UNIT_ID>(11), {0, 0, 1, 1}, 0.0},
                             {static_cast<gameid::UNIT_ID>(12), {3, 2, 4, 3}, 0.0},
                             {static_cast<gameid::UNIT_ID>(13), {6, 5, 8, 6}, 0.0}};
  singlyinf_t record = Singly(1, kPlainId);
  // Zero counts as a given height. Left absent, it would send the effects to random places beside
  // the targets and the centre comparison below would fail.
  record.height = 0.0f;
  singly_targets_t targets;
  targets.count = 3;
  targets.units = &entries[0].unit;
  // Strides are in bytes and span the whole entry, so each pointer moves to the same member of the
  // next entry. A step of the member's own size would land inside the current one.
  targets.unit_stride = sizeof(entry_t);
  targets.areas = &entries[0].area;
  targets.area_stride = sizeof(entry_t);
  std::vector<std::int32_t> asked;
  // Notes the ids in the order of the questions and declines each time. The expected list shows
  // one question per target, in target order, although the record brings its own height.
  const size_provider_t provider = [&asked](rs_volume_t&, gameid::UNIT_ID unit) {
    asked.push_back(unit);
    return false;
  };
  const auto placed = place_singly(record, {0, 0, 1, 1}, targets, provider);
  EXPECT_EQ(asked, (std::vector<std::int32_t>{11, 12, 13}));
  ASSERT_EQ(placed.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const velkor::battle::world_point_t at = velkor::battle::rect_center_to_world(entries[i].area);
    EXPECT_EQ(placed[i].point.x, at.x);
    EXPECT_EQ(placed[i].point.z, at.z);
  }
  targets.units = nullptr;
  asked.clear();
  place_singly(record, {0, 0, 1, 1}, targets, provider);
  EXPECT_EQ(asked, (std::vector<std::int32_t>{0, 0, 0})) << "without unit ids every target is unit 0";
}

// The record's flags pick the player: bit 0 muted, else bit 1 half volume; a record with neither
// size field plays unscaled. The settings come back exactly.
TEST_F(SinglyPlacement, ThePlayerFollowsTheRecordAndRestoresTheVolumes) {
  auto record = [](std::int32_t key, std::uint8_t flags, float size) {
    singlyinf_t made = Singly(key, kPlainId);
    made.height = 1.0f;
    made.size = size;
    made.flags = flags;
    return made;
  };
  WriteSingly({record(1, 0, 2.0f), record(2, 1, 2.0f), record(3, 2, 2.0f), record(4, 3, kNaN)});
  struct Case {
    std::int32_t key;
    int sound, voice;
    float scale;
  };
  // The volumes stand at 8000 and 6001 before play. Flag 2 halves them to 4000 and 3000, the odd
  // 6001 showing that the half is cut down to a whole number. Flags 3 sets both bits and gives 0,
  // so muting wins over halving. Key 4 has a NaN size and plays at scale 1.
  const Case cases[] = {{1, 8000, 6001, 2.0f}, {2, 0, 0, 2.0f}, {3, 4000, 3000, 2.0f}, {4, 0, 0, 1.0f}};
  const grid_rect_t areas[] = {{1, 1, 2, 2}, {4, 2, 5, 3}};
  singly_targets_t targets;
  targets.count = 2;
  targets.areas = areas;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    recorder_.dispatched.clear();
    Reach(velkor::Interface::play_singly(view_.get(), c.key, areas[0], targets, {}));
    ASSERT_EQ(recorder_.dispatched.size(), 2u);
    for (const auto& seen : recorder_.dispatched) {
      EXPECT_EQ(seen.request.id, kPlainId);
      EXPECT_TRUE(seen.inherit);
      EXPECT_EQ(seen.volumes.sound_effect, c.sound);
      EXPECT_EQ(seen.volumes.voice, c.voice);
      EXPECT_EQ(seen.request.scale, c.scale);
      EXPECT_EQ(seen.request.position.y, 1.0f);
    }
    // Checked inside the loop because a leaked setting would carry into the next case: volumes
    // left at 4000 would be halved again from there. The inherit flag was seen set during the
    // dispatches and must be down again here.
    EXPECT_EQ(velkor::Interface::current_effect_volumes().sound_effect, 8000);
    EXPECT_EQ(velkor::Interface::current_effect_volumes().voice, 6001);
    EXPECT_FALSE(efEffect::EffectInheritFlag);
  }
}

TEST_F(SinglyPlacement, FlashNothingAndMissingEntriesDispatchNothing) {
  WriteSingly({Singly(5, velkor::Interface::kWhiteFlashEffect), Singly(6, velkor::Interface::kSpecialEffect),
               Singly(7, kPlainId)});
  const grid_rect_t areas[] = {{1, 1, 2, 2}, {4, 2, 5, 3}};
  singly_targets_t two;
  two.count = 2;
  two.areas = areas;
  Reach(velkor::Interface::play_singly(view_.get(), 5, areas[0], two, {}));
  ASSERT_EQ(Flashes().size(), 2u) << "one flash per target";
  EXPECT_EQ(Flashes()[0]->speed, velkor::Interface::screen_flash_quick);
  EXPECT_EQ(Flashes()[0]->fade_out, 0.3);
  // Neither the special id under key 6 nor key 8, which has no record, may add anything. The
  // recorder and flash list are not cleared between calls, so the checks at the end cover them
  // all.
  Reach(velkor::Interface::play_singly(view_.get(), 6, areas[0], two, {}));
  Reach(velkor::Interface::play_singly(view_.get(), 8, areas[0], two, {}));
  // Key 7 is a playable record, so here the targets alone must stop the dispatch: first a count of
  // 0 with valid areas, then a count of 2 with a null area pointer.
  singly_targets_t none = two;
  none.count = 0;
  Reach(velkor::Interface::play_singly(view_.get(), 7, areas[0], none, {}));
  none.count = 2;
  none.areas = nullptr;
  Reach(velkor::Interface::play_singly(view_.get(), 7, areas[0], none, {}));
  EXPECT_TRUE(recorder_.dispatched.empty());
  EXPECT_EQ(Flashes().size(), 2u);
  EXPECT_TRUE(Flights().empty());
}

// Every hit of a turn plays an effect over its targets: once one has been played, the next
// player and its placements take no block from the heap, and it places what the first did.
TEST_F(SinglyPlacement, AWarmPlayerIsMadeWithoutTheHeap) {
  singlyinf_t record = Singly(1, kPlainId);
  // A given height keeps the random placement out, so the two runs can be compared exactly.
  record.height = 1.0f;
  record.size = 2.0f;
  WriteSingly({record});
  const grid_rect_t areas[] = {{1, 1, 2, 2}, {4, 2, 5, 3}, {6, 6, 7, 7}};
  singly_targets_t targets;
  targets.count = 3;
  targets.areas = areas;
  Reach(velkor::Interface::play_singly(view_.get(), 1, areas[0], targets, {}));
  // A copy, since the recorder's list is cleared before the second run.
  const auto first = recorder_.dispatched;
  recorder_.dispatched.clear();
  // Declared outside the counted block so that the node outlives it. The count covers making the
  // player and its placements, not the run through Reach.
  std::shared_ptr<velkor::driver::node_t> again;
  {
    const test_support::AllocationCount allocations;
    again = velkor::Interface::play_singly(view_.get(), 1, areas[0], targets, {});
    EXPECT_EQ(allocations.count(), 0);
  }
  Reach(again);
  ASSERT_EQ(recorder_.dispatched.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(recorder_.dispatched[i].request.position, first[i].request.position);
    EXPECT_EQ(recorder_.dispatched[i].request.scale, first[i].request.scale);
  }
}

}  // namespace
