// The ids of the tornadoes, the wind sonic, the stone bursts, the special fire, the crush and the
// critical hit, dispatched through the library's registered arms: each starts its effect, only
// id 98 hands it back, and each plays its sounds (those without delay) in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/hits/critical_hit.h"
#include "effect/library/crush/crush.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/library_arms.h"
#include "effect/library/fire/special_fire.h"
#include "effect/library/wind/tornadoes.h"
#include "effect/library/wind/wind_sonic.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/recording_sound_player.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;

// Runs effect ids through the registered arms and checks what each one leaves behind. Instances of
// this template count the listed effects of one type, and the table stores them as callables so
// that a single loop can test arms with different effect classes. The loop compares that count,
// the returned pointer and the sounds recorded since the row began. A second test reuses one
// request to show how position, scale, start and param1 reach the effects.
template <class Effect>
size_t Listed() {
  return ListedEffects<Effect>().size();
}

// One row of the dispatch table. The default for handsBack lets a row leave it out, so just the
// row that expects a returned effect names it.
struct arm_case_t {
  int32_t id;
  std::function<size_t()> started;  // how many of the arm's main effect are listed
  size_t expected;
  std::vector<std::string> sounds;
  bool handsBack = false;
};

class FxStoneWindArms : public effect_test::RecordingSoundTest {
 protected:
  // The tone files are written before the base SetUp, so they are in place when it runs. The list
  // covers every sound the table below expects; a row with a new sound needs its name added here.
  void SetUp() override {
    for (const char* name : {"ef048", "ef060", "ef061", "ef064", "ef073", "ef077", "ef077b", "ef121", "ef147",
                             "ef148", "ef810", "ef933", "ef940", "sb023", "sb024"}) {
      program_.write(std::string("sound/") + name + ".wav", effect_test::ToneWav());
    }
    RecordingSoundTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }

  CEffectArmTable arms_;
};

TEST_F(FxStoneWindArms, EveryIdStartsItsEffectAndPlaysItsSounds) {
  const arm_case_t cases[] = {
      {57, Listed<CWindSonic>, 1, {}},
      {339, Listed<CWindSonic>, 1, {}},
      {58, Listed<CWindSonic>, 1, {"ef933", "ef810"}},
      {340, Listed<CWindSonic>, 1, {"ef933", "ef810"}},
      {59, Listed<CTornado>, 1, {"ef077", "ef121"}},
      {341, Listed<CMoveTornado>, 1, {"ef940", "ef077b", "ef048", "ef064"}},
      {98, Listed<CSpecialFire>, 1, {"ef147", "ef148"}, true},
      {382, Listed<CSpecialFire>, 1, {"ef147", "ef148"}},
      {666, Listed<CSpecialFire>, 1, {"ef147", "ef148"}},
      {409, Listed<CCrush>, 1, {"ef060", "ef061"}},
      {508, Listed<CCriticalHit>, 1, {"ef933"}},
      {509, Listed<CCriticalHit>, 1, {"sb023", "sb024"}},
      {684, Listed<CExplode>, 3, {"ef073", "ef060", "ef061"}},
  };
  for (const arm_case_t& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    ClearEffectSounds();
    // Taken after the clearing and before the dispatch, this marks where the row's own sounds
    // begin. If row 58 left two names in the log, row 340 starts from 2 and drops those two before
    // comparing.
    const size_t playedBefore = Played().size();
    SEffectRequest request;
    request.id = c.id;
    request.position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
    request.scale = 2.0f;
    ASSERT_NE(arms_.Find(c.id), nullptr);
    CEffect* handed = DispatchEffect(&request, arms_);
    EXPECT_EQ(c.started(), c.expected);
    if (c.handsBack) {
      ASSERT_NE(handed, nullptr);
      EXPECT_NE(dynamic_cast<CSpecialFire*>(handed), nullptr);
    } else {
      EXPECT_EQ(handed, nullptr);
    }
    std::vector<std::string> names = PlayedNames();
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(playedBefore));
    EXPECT_EQ(names, c.sounds);
  }
}

// The effects pile up because nothing is reset between dispatches, so each check looks up its own
// type and first asserts that exactly one is listed. Values set on the request also carry over:
// scale 2 and start -0.5 hold for every dispatch here.
TEST_F(FxStoneWindArms, TheArmsReadTheirRequestValues) {
  SEffectRequest request;
  request.position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
  request.scale = 2.0f;
  request.start = -0.5;
  request.id = 341;
  DispatchEffect(&request, arms_);
  ASSERT_EQ(Listed<CMoveTornado>(), 1u);
  EXPECT_EQ(ListedEffects<CMoveTornado>()[0]->half_size, 4.5f);
  EXPECT_EQ(ListedEffects<CMoveTornado>()[0]->elapsed, -0.5);
  request.id = 666;
  request.param1 = SEffectParam::FromFloat(0.25f);
  DispatchEffect(&request, arms_);
  ASSERT_EQ(Listed<CSpecialFire>(), 1u);
  EXPECT_EQ(ListedEffects<CSpecialFire>()[0]->angle, 0.25f);
  request.id = 57;
  DispatchEffect(&request, arms_);
  ASSERT_EQ(Listed<CWindSonic>(), 1u);
  EXPECT_FLOAT_EQ(ListedEffects<CWindSonic>()[0]->size, 2.6f);
  EXPECT_FALSE(ListedEffects<CWindSonic>()[0]->swirls);
  request.id = 409;
  DispatchEffect(&request, arms_);
  ASSERT_EQ(Listed<CCrush>(), 1u);
  // With scale 2 this is 2.5 / 12, about 0.208. The request's y is 0, so the crush sits at -0.208
  // and is about 0.833 high.
  const float k = 2.0f * 1.25f / 12.0f;
  EXPECT_FLOAT_EQ(ListedEffects<CCrush>()[0]->position.y, -k);
  EXPECT_FLOAT_EQ(ListedEffects<CCrush>()[0]->size.y, 4.0f * k);
}

}  // namespace
