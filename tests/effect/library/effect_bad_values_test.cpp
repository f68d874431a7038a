// Effects started with values no script or table should give (NaN and endless times, sizes and
// durations): the arms that read times receive the values the play operations give instead,
// other arms receive what was asked, and the ids that ran for ever on them end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effect/billboard/vertex_mgr.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_list.h"
#include "effect/effect_update.h"
#include "effect/library/arm_list.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;

const D3DXVECTOR3 kAt(1.0f, 0.0f, 2.0f);

using FxBadValues = effect_census::EffectLibraryTest;

// Effects still listed that are neither a batcher nor the held effect.
size_t Lingering(const CEffect* held) {
  size_t count = 0;
  for (size_t i = 0; i < EffectSlotCount(); ++i) {
    CEffect* effect = EffectSlot(i);
    if (effect == nullptr || effect == held || dynamic_cast<CVertexMgr*>(effect) != nullptr) continue;
    ++count;
  }
  return count;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

SEffectRequest g_received;

CEffect* Receive(const SEffectRequest& request) {
  g_received = request;
  return nullptr;
}

TEST_F(FxBadValues, AnArmReceivesFiniteValuesInPlaceOfNaNAndEndlessOnes) {
  CEffectArmTable arms;
  ASSERT_TRUE(arms.Register(19, Receive, arm_reads_t::finite_times));
  for (const int32_t id : {683, 704}) ASSERT_TRUE(arms.Register(id, Receive));
  SEffectRequest request;
  request.id = 19;
  request.start = std::numeric_limits<double>::infinity();
  request.scale = kNaN;
  request.direction = {0.5f, 2.0f, 3.0f};
  request.variant = 4;
  request.param1 = SEffectParam::FromFloat(kNaN);
  request.param2 = SEffectParam::FromFloat(-kInfinity);
  DispatchEffect(&request, arms);
  EXPECT_EQ(g_received.start, 0.0);
  EXPECT_EQ(g_received.scale, 1.0f);
  EXPECT_EQ(g_received.direction, D3DXVECTOR3(0.5f, 2.0f, 3.0f));
  EXPECT_EQ(g_received.variant, 4);
  EXPECT_EQ(g_received.param1.AsFloat(), 0.0f);
  EXPECT_EQ(g_received.param2.AsFloat(), 0.0f);

  // Finite values, and the whole numbers of the pop-ups and the energy ball, pass as they are.
  const SEffectParam nanBits = SEffectParam::FromFloat(kNaN);
  for (const int32_t id : {19, 683, 704}) {
    request = {};
    request.id = id;
    request.start = -0.5;
    request.scale = 2.5f;
    request.param1 = id == 19 ? SEffectParam::FromFloat(1.5f) : nanBits;
    request.param2 = id == 19 ? SEffectParam::FromFloat(-3.0f) : SEffectParam::FromInt(7);
    DispatchEffect(&request, arms);
    EXPECT_EQ(g_received.start, -0.5) << id;
    EXPECT_EQ(g_received.scale, 2.5f) << id;
    EXPECT_EQ(g_received.param1.bits, request.param1.bits) << id;
    EXPECT_EQ(g_received.param2.bits, request.param2.bits) << id;
  }
}

// What is mended follows how a family's row registers its arm, not the id's number.
TEST_F(FxBadValues, ARowThatReadsTimesIsMendedAndOneThatReadsWholeNumbersIsNot) {
  const library_arm_t rows[] = {{19, Receive}, {704, Receive, arm_reads_t::finite_times}};
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterArmList(arms, rows));
  for (const library_arm_t& row : rows) {
    SEffectRequest request;
    request.id = row.id;
    request.param1 = SEffectParam::FromFloat(kNaN);
    DispatchEffect(&request, arms);
    const bool mended = row.reads == arm_reads_t::finite_times;
    EXPECT_EQ(g_received.param1.bits, mended ? SEffectParam::FromFloat(0.0f).bits : request.param1.bits) << row.id;
  }
}

// The ids that ran for ever on a NaN time: arrows (flight times), volts, bolts and thunder hits
// (delays, lengths and heights), and a few late spells.
TEST_F(FxBadValues, TheEffectsThatRanForEverOnABadTimeEnd) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const int32_t ids[] = {19, 68, 73, 102, 103, 127, 136, 151, 153, 342, 343, 587, 677, 714};
  for (const float bad : {kNaN, kInfinity}) {
    for (const bool second : {false, true}) {
      for (const int32_t id : ids) {
        effect_test::ResetEffectEngine();
        SEffectRequest request;
        request.id = id;
        request.position = kAt;
        request.target = kAt + D3DXVECTOR3(6.0f, 0.0f, 6.0f);
        request.param1 = SEffectParam::FromFloat(second ? 1.0f : bad);
        request.param2 = SEffectParam::FromFloat(second ? bad : 1.0f);
        std::unique_ptr<CEffect> held(DispatchEffect(&request, arms));
        if (held != nullptr) held->flags |= kEffectKeepOnFinish;
        for (int frame = 0; frame < 120 && Lingering(held.get()) > 0; ++frame) UpdateEffects(0.5);
        EXPECT_EQ(Lingering(held.get()), 0u) << id << (second ? " second value " : " first value ") << bad;
        held.reset();
      }
    }
  }
}

}  // namespace
