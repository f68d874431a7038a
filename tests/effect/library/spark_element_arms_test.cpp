// Every id of the spark bursts and element hits, dispatched through the library's registered
// arms: none hands an effect back, each makes the particles its parts add up to, and plays its
// sounds (those without delay) in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/recording_sound_player.h"

namespace {

using namespace efEffect;

// Runs a table of ids through the registered arms and compares the number of billboards and the
// names of the sounds with each row. The fixture supplies tone files and a recording player, then
// registers the library's arms. Engine and sounds are cleared between rows, but the record of
// played sounds keeps growing, so each row looks just at what was added since it began.
struct arm_case_t {
  int32_t id;
  size_t particles;
  std::vector<std::string> sounds;
  float param1 = 0.0f;
  float param2 = 0.0f;
};

class FxSparkArms : public effect_test::RecordingSoundTest {
 protected:
  void SetUp() override {
    // A tone is written under each sound name the table below expects, before the base set-up
    // runs. A row with a new sound needs its name added here.
    for (const char* name : {"sb000", "sb002", "sb005", "sb006", "sb020", "sb021", "sb023", "sb024", "ef014",
                             "ef044", "ef109b"}) {
      program_.write(std::string("sound/") + name + ".wav", effect_test::ToneWav());
    }
    RecordingSoundTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }

  CEffectArmTable arms_;
};

TEST_F(FxSparkArms, EveryIdMakesItsPartsAndPlaysItsSounds) {
  // The particle count is for the scale and parameters of the row; parameters left out are zero.
  // For 154, param1 is 3 and the count is 4 * 3 = 12.
  const arm_case_t cases[] = {
      {11, 24, {}},
      {12, 38, {}},
      {161, 38, {}},
      {18, 40, {}},
      {139, 2, {}},
      {160, 24, {}},
      {162, 18, {}},
      {163, 30, {}},
      {164, 20, {}},
      {165, 34, {}},
      {166, 14, {}},
      {167, 26, {}},
      {168, 10, {}},
      {169, 22, {}},
      {170, 10, {}},
      {171, 26, {}},
      {172, 19, {}},
      {437, 40, {}},
      {454, 36, {"sb021"}},
      {455, 110, {"sb020"}},
      {505, 19, {}},
      {506, 37, {"sb005"}},
      {507, 37, {"sb005"}},
      {623, 26, {}},
      {624, 40, {}},
      {652, 26, {}},
      {653, 40, {}},
      {154, 4 * 3, {"sb024"}, 3.0f},
      {173, 12, {}},
      {174, 13, {}},
      {290, 19, {"sb002"}, 1.0f},
      {294, 19, {"sb000"}, 1.0f},
      {291, 4, {"sb024"}, 45.0f, 2.0f},
      {292, 14, {"sb020"}, 45.0f, 2.0f},
      {293, 26, {"sb021"}, 45.0f, 2.0f},
      {295, 31, {"sb002", "sb005"}, 6.0f},
      {296, 33, {"sb002", "sb006"}, 6.0f},
      {297, 10, {"sb024"}, 5.0f},
      {298, 13, {"sb024", "sb023"}, 5.0f},
      {299, 25, {"sb021", "sb023"}, 5.0f},
      {300, 13, {"sb024"}, 5.0f},
      {301, 13, {"sb024", "sb023"}, 5.0f},
      {302, 25, {"sb021", "sb023"}, 5.0f},
      {591, 3, {"ef014", "ef044", "ef109b"}},
      {613, 40, {}, 0.5f},
      {614, 52, {}, 0.5f},
  };
  for (const arm_case_t& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    ClearEffectSounds();
    // Remembers how long the record already is, so that the names of earlier rows can be cut off
    // below.
    const size_t playedBefore = Played().size();
    SEffectRequest request;
    request.id = c.id;
    request.position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
    // 294 shows the scale gate of the glow burst's sound: "sb000" above 3.
    request.scale = c.id == 294 ? 4.0f : 2.0f;
    request.param1 = SEffectParam::FromFloat(c.param1);
    request.param2 = SEffectParam::FromFloat(c.param2);
    // Checked first so that the null result below speaks of an arm that exists and hands nothing
    // back.
    ASSERT_NE(arms_.Find(c.id), nullptr);
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
    EXPECT_EQ(fx_test::CollectMade().billboards.size(), c.particles);
    std::vector<std::string> names = PlayedNames();
    // If four sounds were recorded before this row and six after it, the first four go and two
    // remain for the comparison, in the order played.
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(playedBefore));
    EXPECT_EQ(names, c.sounds);
  }
}

TEST_F(FxSparkArms, TheLargeBurstsComeWithTheExplosionBlasts) {
  // These two are only looked up in the table, not dispatched, so their particles and sounds are
  // not covered here.
  for (const int32_t id : {285, 286}) EXPECT_NE(arms_.Find(id), nullptr) << id;
}

}  // namespace
