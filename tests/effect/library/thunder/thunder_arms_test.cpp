// Every id of the thunder, beam, laser, curse and sword families dispatched through the
// library's registered arms: which hand an effect back (listed or left to the requester), what
// each lists, and the sounds each asks for, in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/beams/laser_curse.h"
#include "effect/library/library_arms.h"
#include "effect/library/beams/railgun.h"
#include "effect/library/character_skills/sword_skill.h"
#include "effect/library/thunder/thunder.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;

// Each id is dispatched through the full set of library arms into a freshly reset engine, and its
// row is checked for the effects of its own class, the hand-back and the sounds. The three values
// say who owns the result: there is none, the engine's list holds it, or its listIndex is -1 and
// the requester must delete it. The sound observer is global and writes into a test's local
// vector, so it is set before the dispatch and removed before the vector goes away.
enum class held_t { none, listed, unlisted };

struct thunder_arm_t {
  int32_t id;
  held_t held;
  size_t main;  // listed effects of the arm's own class
  std::vector<std::string> sounds;
};

template <class Kind>
size_t Listed() {
  return effect_census::ListedEffects<Kind>().size();
}

// An id without a case counts as 0, which is what the rows for 489, 510 and 103 expect. A new row
// with a class of its own needs a case here as well, or its count stays 0.
size_t MainEffects(int32_t id) {
  switch (id) {
    case 538: case 539: case 540: return Listed<CThunder>();
    case 102: case 127: case 342: case 343: case 677: return Listed<CThunderVolt>();
    case 104: case 384: return Listed<CRailgun>();
    case 105: return Listed<CThunderBeam>();
    case 220: return Listed<CLaser>();
    case 221: return Listed<CLastCurse>();
    case 194: case 195: return Listed<CSwordSkill>();
    default: return 0;
  }
}

using FxThunderArms = effect_census::EffectLibraryTest;

TEST_F(FxThunderArms, EveryIdStartsItsEffectsAndSounds) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  // Three rows ask for the same pair of sounds. The vectors are compared whole, so order and
  // repeats matter: id 343 asks for ef931 twice.
  const std::vector<std::string> volt = {"ef153", "ef931"};
  const thunder_arm_t cases[] = {
      {538, held_t::none, 1, {"ef153", "ef931"}},
      {539, held_t::none, 1, {"ef153", "ef931", "ef930"}},
      {540, held_t::none, 1, {"ef153", "ef931", "ef930", "ef803"}},
      {489, held_t::none, 0, {"ef153"}},
      {510, held_t::none, 0, {"ef153"}},
      {102, held_t::listed, 1, volt},
      {127, held_t::listed, 1, volt},
      {342, held_t::none, 1, volt},
      {343, held_t::none, 1, {"ef933", "ef931", "ef153", "ef931"}},
      {103, held_t::unlisted, 0, {"ef153", "ef931"}},
      {104, held_t::listed, 1, {"ef925b", "ef077c", "ef048", "ef082", "ef153", "ef810", "ef931"}},
      {384, held_t::none, 1, {"ef925b", "ef077c", "ef048", "ef082", "ef153", "ef810", "ef931"}},
      {105, held_t::unlisted, 1, {"ef075", "ef077b", "ef940"}},
      {220, held_t::none, 1, {"ef925b", "ef077c", "ef048", "ef082", "ef810"}},
      {221, held_t::none, 1, {"ef075", "ef104"}},
      {194, held_t::none, 1, {"ef908", "ef933", "ef060"}},
      {195, held_t::none, 1, {"ef908", "ef933", "ef060"}},
  };
  std::vector<std::string> sounds;
  // One observer serves all rows. It keeps the names and ignores the delays, so a sound is noted
  // when it is asked for, even if it is to play later.
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  for (const thunder_arm_t& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    // Cleared just before the dispatch, so the list holds the sounds of this row alone.
    sounds.clear();
    SEffectRequest request;
    request.id = c.id;
    request.position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
    request.scale = 2.0f;
    request.param1 = SEffectParam::FromFloat(0.5f);
    // A null hand-back is the expected result for many rows, so it could not show by itself that
    // the id has an arm.
    ASSERT_NE(arms.Find(c.id), nullptr);
    // Declared inside the loop, so an unlisted effect is deleted at the end of its own row and
    // before the next reset.
    std::unique_ptr<CEffect> owned;
    CEffect* const held = DispatchEffect(&request, arms);
    EXPECT_EQ(MainEffects(c.id), c.main);
    switch (c.held) {
      case held_t::none:
        EXPECT_EQ(held, nullptr);
        break;
      case held_t::listed:
        ASSERT_NE(held, nullptr);
        // A listed effect is only looked at. The list holds it, and putting it in the owner above
        // would delete it under the list.
        EXPECT_NE(held->listIndex, -1);
        break;
      case held_t::unlisted:
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->listIndex, -1);
        owned.reset(held);
        break;
    }
    EXPECT_EQ(sounds, c.sounds);
  }
  set_effect_sound_observer({});
}

// The delay of the last sound is param1, 0.25 here. Comparing with a vector of one element also
// shows that ef930 is asked for exactly once.
TEST_F(FxThunderArms, TheStormsVoltsAreSixteenAndItsLastSoundWaitsForTheDelay) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  std::vector<double> delays;
  set_effect_sound_observer([&](const char* name, int, double delay) {
    if (std::string(name) == "ef930") delays.push_back(delay);
  });
  SEffectRequest request;
  request.id = 677;
  request.param1 = SEffectParam::FromFloat(0.25f);
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  // Removed before the checks, since the observer refers to the local vector.
  set_effect_sound_observer({});
  EXPECT_EQ(Listed<CThunderVolt>(), 16u);
  EXPECT_EQ(delays, (std::vector<double>{0.25}));
}

}  // namespace
