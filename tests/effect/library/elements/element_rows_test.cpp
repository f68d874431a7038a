// Element rows: the bursts' x offsets stepping by max(4, size) with their shrinking sizes and
// delays, the row sounds by count, and nothing at all for an element without a burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/elements/element_rows.h"
#include "effect/library/fire/fire.h"
#include "effect/library/wind/wind_sonic.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;

// No coordinate is zero, so offsets have to be taken relative to the point.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxElementRow : public fx_test::SkillEffectTest {};

// One burst of a row: its distance from the centre along x and its start delay in seconds. The
// ordering looks at the distance alone, which is enough because no two bursts of a row share one.
struct burst_t {
  float dx;
  double delay;
  bool operator<(const burst_t& other) const { return dx < other.dx; }
};

std::vector<burst_t> FireBursts() {
  std::vector<burst_t> bursts;
  // A burst that has yet to start has negative elapsed time, so negating it gives the delay.
  for (const CFire* fire : ListedEffects<CFire>()) bursts.push_back({fire->position.x - kAt.x, -fire->elapsed});
  // Sorted from left to right, so the comparison does not depend on the order in which the bursts
  // were listed.
  std::sort(bursts.begin(), bursts.end());
  return bursts;
}

// Counts 1, 2 and 3 give one, five and seven bursts. The step is 4 for size 2 and 6 for size 6, so
// the outermost of five bursts sits at 8 or 12.
TEST_F(FxElementRow, BurstsStepOutByTheLargerOfFourAndTheSize) {
  const struct {
    float size;
    int count;
    std::vector<float> offsets;
  } rows[] = {
      {2.0f, 2, {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f}},
      {6.0f, 2, {-12.0f, -6.0f, 0.0f, 6.0f, 12.0f}},
      {2.0f, 3, {-12.0f, -8.0f, -4.0f, 0.0f, 4.0f, 8.0f, 12.0f}},
      {2.0f, 1, {0.0f}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    SCOPED_TRACE(row.count);
    effect_test::ResetEffectEngine();
    SpawnElementRow(kAt, 1, row.size, row.count);
    const std::vector<burst_t> bursts = FireBursts();
    ASSERT_EQ(bursts.size(), row.offsets.size());
    for (size_t i = 0; i < bursts.size(); ++i) {
      EXPECT_EQ(bursts[i].dx, row.offsets[i]) << i;
      // Dividing by the step gives the number of places from the centre, each of which adds 0.18
      // s. With size 6, offset -12 is two places out and waits 0.36 s.
      const float reach = std::abs(row.offsets[i]) / std::max(4.0f, row.size);
      const double delay = reach == 0.0f ? 0.0 : reach == 1.0f ? 0.18 : reach == 2.0f ? 0.36 : 0.54;
      EXPECT_EQ(bursts[i].delay, delay) << i;
    }
  }
}

// Element 3 makes wind bursts. Each burst of the row adds the pair ef933 and ef810, and the
// five-burst row closes with a single ef121, which the lone burst does not have.
TEST_F(FxElementRow, RowSoundsFollowTheCount) {
  const struct {
    int count;
    std::vector<std::string> sounds;
  } rows[] = {
      {1, {"ef933", "ef810"}},
      {2, {"ef933", "ef810", "ef933", "ef810", "ef933", "ef810", "ef933", "ef810", "ef933", "ef810", "ef121"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    effect_test::ResetEffectEngine();
    // The log has to exist before the row is spawned in order to catch its sounds.
    fx_test::sound_log_t sounds;
    SpawnElementRow(kAt, 3, 2.0f, row.count);
    std::vector<std::string> names;
    for (const std::string& name : sounds.Names()) {
      if (name != "ef075b") names.push_back(name);  // the wind's own build-up sounds
    }
    EXPECT_EQ(names, row.sounds);
    EXPECT_EQ(ListedEffects<CWindSonic>().size(), row.count == 1 ? 1u : 5u);
  }
}

TEST_F(FxElementRow, IceRowAddsOnlyTheRowSoundsToItsFields) {
  fx_test::sound_log_t sounds;
  SpawnElementRow(kAt, 7, 2.0f, 3);
  const std::vector<std::string> names = sounds.Names();
  // Seven fields with four sounds each and three row sounds make 31. Asserting the size first also
  // keeps the step back from the end below within the vector.
  ASSERT_EQ(names.size(), 7u * 4u + 3u);  // each of the seven fields plays its own four
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"ef806", "ef803", "ef382"}));
  // A single ef806 in the whole log shows that it belongs to the row and is not one of the fields'
  // own four.
  EXPECT_EQ(sounds.Count("ef806"), 1u);
}

// The ids 610, 611 and 612 stand for rows of one, five and seven bursts, so ef105 is heard 3, 15
// and 21 times.
TEST_F(FxElementRow, WaterRowSplashesThreeTimesPerBurst) {
  const struct {
    int32_t id;
    size_t bursts;
    std::vector<std::string> rowSounds;
  } rows[] = {
      {610, 1, {}},
      {611, 5, {"ef933"}},
      {612, 7, {"ef933", "ef060", "ef061", "ef082", "ef077"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    Dispatch(row.id, kAt, 2.0f);
    // At least three calls are certain once this holds, so the loop below can read the first
    // three, expected at 0, 0.09 and 0.18 s.
    ASSERT_EQ(sounds.Count("ef105"), 3 * row.bursts);
    // The centre burst's splashes come 0.09 s apart from the start.
    for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(sounds.calls[i].second, 0.09 * static_cast<double>(i)) << i;
    std::vector<std::string> rest;
    for (const std::string& name : sounds.Names()) {
      if (name != "ef105") rest.push_back(name);
    }
    EXPECT_EQ(rest, row.rowSounds);
  }
}

// Element 5 has colours in the element tables but no burst here, so it must behave like the
// out-of-range values 0, 8 and -1.
TEST_F(FxElementRow, ElementWithoutABurstMakesNothing) {
  for (int element : {5, 0, 8, -1}) {
    for (int count : {1, 2, 3}) {
      SCOPED_TRACE(element);
      effect_test::ResetEffectEngine();
      fx_test::sound_log_t sounds;
      fx_test::random_order_t reference;
      SpawnElementRow(kAt, element, 2.0f, count);
      EXPECT_TRUE(fx_test::CollectMade().effects.empty());
      EXPECT_TRUE(fx_test::CollectMade().billboards.empty());
      EXPECT_TRUE(sounds.calls.empty());
      // Making nothing includes drawing no random numbers; a stray draw would shift the results of
      // whatever draws next.
      EXPECT_TRUE(reference.EngineMatchesReference());
    }
  }
}

TEST_F(FxElementRow, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterElementRowArms, arms));
}

}  // namespace
