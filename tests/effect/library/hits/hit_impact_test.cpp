// The hit impacts: the angle rules of the hit direction, the streaks through the hit point and
// the 0.1 s wait of everything after them, the order of the random draws, and every impact id
// dispatched through the registered arms with the sounds it plays at once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/hits/hit_impact.h"
#include "effect/library/hits/hit_impact_extras.h"
#include "effect/library/library_arms.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/hits/skill_hit_fountain.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/lightning/lightning_run.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/recording_sound_player.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using fx_test::random_order_t;

// Checks the hit impacts from the direction rule up to whole ids. Spawn functions are called
// directly and their billboards and arcs read back from the shared effect engine, where a negative
// elapsed time is a wait still to run. Random order is checked by drawing the same values from a
// reference or by reseeding and comparing two runs. The arm tests dispatch each id and compare
// what it makes and plays. Because the engine and the sound log outlive a single case, loops reset
// the first and skip the older part of the second.
const D3DXVECTOR3 kHitPoint(1.0f, 2.0f, 3.0f);

// The three streaks are the only billboards showing the right quarter of their texture.
std::vector<CBillboard*> Streaks() {
  // The exact float comparison works because 0.75 has an exact binary form.
  std::vector<CBillboard*> found;
  for (CBillboard* b : Billboards(5)) {
    if (b->desc.uv[0] == 0.75f) found.push_back(b);
  }
  return found;
}

// The flashes grow from nothing to 1.4 times the scale.
std::vector<CBillboard*> Flashes(float scale) {
  // Size and life are compared exactly, so the caller must pass the very scale the impact was
  // spawned with; for scale 2 the target is 2.8.
  std::vector<CBillboard*> found;
  for (CBillboard* b : Billboards(5)) {
    if (b->desc.width == 0.0f && b->sizeTrack.a[0] == 1.4f * scale && b->life == 0.2) found.push_back(b);
  }
  return found;
}

// A facing of -1 negates the angle and the result is wrapped into one turn: 30 becomes -30 and
// then 330. A facing of 0 leaves the angle as it is, like 1.
TEST(FxHitImpactGeometry, AngleIsClockwiseFromUpAndMirroredByFacing) {
  struct row_t {
    float angle;
    float facing;
    float degrees;
  };
  const row_t rows[] = {{0.0f, 1.0f, 0.0f},     {90.0f, 1.0f, 90.0f},   {-30.0f, 1.0f, 330.0f},
                        {30.0f, -1.0f, 330.0f}, {-90.0f, -1.0f, 90.0f}, {180.0f, -1.0f, 180.0f},
                        {30.0f, 0.0f, 30.0f}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.angle);
    SCOPED_TRACE(row.facing);
    const hit_direction_t direction = HitDirection(row.angle, row.facing);
    EXPECT_FLOAT_EQ(direction.radians, row.degrees * 0.017453292f);
    // The expected angle with facing 1 is the plain case, so equal vectors show that wrapping and
    // mirroring change nothing but the angle.
    const hit_direction_t same = HitDirection(row.degrees, 1.0f);
    EXPECT_FLOAT_EQ(direction.screen.x, same.screen.x);
    EXPECT_FLOAT_EQ(direction.screen.y, same.screen.y);
    EXPECT_FLOAT_EQ(direction.screen.z, same.screen.z);
    EXPECT_NEAR(D3DXVec3Length(&direction.screen), 1.0f, 1e-5f);
  }
}

class FxHitImpactParts : public effect_census::EffectLibraryTest {};

TEST_F(FxHitImpactParts, StreaksFlyThroughTheHitPointAndTheRestWaitsATenth) {
  const float scale = 2.0f;
  const float spread = 1.4f;
  // The 90 is the hit angle with facing 1, the 0.0 turns the crackle off, and the closing 0.3 is
  // the delay that all the waits below build on.
  SpawnHitImpact(kHitPoint, true, scale, 90.0f, 1.0f, spread, 0.0f, false, 4, 0.3);
  const std::vector<CBillboard*> streaks = Streaks();
  ASSERT_EQ(streaks.size(), 3u);
  // The streaks start 0.05 s apart, the first exactly at the delay.
  const double delays[] = {0.3, 0.35, 0.4};
  for (size_t i = 0; i < 3; ++i) {
    const CBillboard& streak = *streaks[i];
    EXPECT_DOUBLE_EQ(streak.elapsed, -delays[i]);
    const D3DXVECTOR3 end(streak.positionTrack.a[0], streak.positionTrack.a[1], streak.positionTrack.a[2]);
    // Start and end lie equally far on both sides of the hit point, so their mean must be the
    // point itself.
    const D3DXVECTOR3 middle = (end + streak.desc.position) / 2.0f;
    EXPECT_NEAR(middle.x, kHitPoint.x, 1e-5f);
    EXPECT_NEAR(middle.y, kHitPoint.y, 1e-5f);
    EXPECT_NEAR(middle.z, kHitPoint.z, 1e-5f);
    const D3DXVECTOR3 travel = end - streak.desc.position;
    // The path is 2 * 1.4 * 1.5 * 2 = 8.4 long, 4.2 on each side of the hit point.
    EXPECT_NEAR(D3DXVec3Length(&travel), 2.0f * spread * 1.5f * scale, 1e-4f);
    EXPECT_FLOAT_EQ(streak.desc.rotation, 90.0f * 0.017453292f);
    EXPECT_FALSE(streak.depthTest);
  }
  const std::vector<CBillboard*> flashes = Flashes(scale);
  ASSERT_EQ(flashes.size(), 2u);
  // The flashes come 0.1 s after the 0.3 s delay, the second another 0.05 s later.
  EXPECT_DOUBLE_EQ(flashes[0]->elapsed, -0.4);
  EXPECT_DOUBLE_EQ(flashes[1]->elapsed, -0.45);
}

// The plain impact drops its streaks without an angle, while the fire and ice variants make three
// regardless. The resets between the spawns keep the counts apart; without them the ice check
// would also find the fire streaks.
TEST_F(FxHitImpactParts, NoAngleMakesNoStreaksButTheVariantsAlwaysDo) {
  SpawnHitImpact(kHitPoint, true, 1.0f, kNoHitAngle, kNoHitAngle, 3.0f, 0.0f, true, 4, 0.0);
  EXPECT_TRUE(Streaks().empty());
  ASSERT_EQ(Flashes(1.0f).size(), 2u);
  // The wait of 0.1 s holds even when there are no streaks to wait for.
  EXPECT_DOUBLE_EQ(Flashes(1.0f)[0]->elapsed, -0.1);
  effect_test::ResetEffectEngine();
  SpawnFireHitImpact(kHitPoint, false, 1.0f, kNoHitAngle, kNoHitAngle, 1.0f, 0.0f, false, false);
  EXPECT_EQ(Streaks().size(), 3u);
  effect_test::ResetEffectEngine();
  SpawnIceHitImpact(kHitPoint, false, 1.0f, kNoHitAngle, kNoHitAngle, 1.0f, 0.0f, false);
  EXPECT_EQ(Streaks().size(), 3u);
}

// Two very different crackle values, 0.1 and 5, must give the same 30 arcs, so the value acts as a
// switch and not as a size or a count.
TEST_F(FxHitImpactParts, CrackleValueOnlySwitchesTheArcsOn) {
  std::vector<float> widths[2];
  const float crackles[2] = {0.1f, 5.0f};
  for (int k = 0; k < 2; ++k) {
    effect_test::ResetEffectEngine();
    // Both passes start from the same seed, so the arc widths can differ only if the crackle value
    // enters them or changes the draws.
    velkor::seed_global_random_engine(fx_test::kOrderSeed);
    SpawnHitImpact(kHitPoint, true, 2.0f, kNoHitAngle, kNoHitAngle, 3.0f, crackles[k], false, 4, 0.0);
    const std::vector<CLightningRun*> runs = ListedEffects<CLightningRun>();
    ASSERT_EQ(runs.size(), 30u);
    for (const CLightningRun* run : runs) {
      widths[k].push_back(run->width);
      EXPECT_FALSE(run->depthTest);
      // Negative zero equals zero in a comparison, so this allows an arc that starts at once; the
      // next line caps the wait at 0.3 s.
      EXPECT_LE(run->elapsed, -0.0);
      EXPECT_GE(run->elapsed, -0.3);
    }
  }
  EXPECT_EQ(widths[0], widths[1]);
}

// Id 322 makes exactly what its spark burst and then its crackle make from the same engine.
TEST_F(FxHitImpactParts, Id322DrawsTheSparkBurstBeforeTheCrackle) {
  // The expected values come from calling the two parts by hand in the required order. They are
  // copied out before the reset, after which the same seed is used for the dispatched id.
  const float scale = 2.0f;
  velkor::seed_global_random_engine(fx_test::kOrderSeed);
  SpawnHitSparkBurst(kHitPoint, 0xC8FFD700, 0.1f, 0.7f * scale, 1.0, 0.1);
  SpawnHitCrackle(kHitPoint, scale, 0.1, 0.1);
  // Plain auto makes a copy, so this snapshot stays put while the engine is reseeded and used
  // again.
  const auto expectedEngine = velkor::global_random_engine();
  std::vector<float> expectedRotations;
  for (CBillboard* b : Billboards(5)) expectedRotations.push_back(b->rotation);
  std::vector<float> expectedWidths;
  for (CLightningRun* run : ListedEffects<CLightningRun>()) expectedWidths.push_back(run->width);
  // Without this, two empty lists would compare equal and prove nothing.
  ASSERT_FALSE(expectedRotations.empty());

  effect_test::ResetEffectEngine();
  velkor::seed_global_random_engine(fx_test::kOrderSeed);
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 322;
  request.position = kHitPoint;
  request.scale = scale;
  request.param1 = SEffectParam::FromFloat(45.0f);
  DispatchEffect(&request, arms);
  const auto engine = velkor::global_random_engine();
  // Equal state means the id drew as often as the two parts together, so its streaks and flashes
  // may not take any draws. Swapped parts could still end in the same state, which is why the
  // values are compared as well.
  EXPECT_TRUE(engine.x == expectedEngine.x && engine.y == expectedEngine.y && engine.z == expectedEngine.z &&
              engine.w == expectedEngine.w);
  std::vector<float> rotations;
  for (CBillboard* b : Billboards(5)) {
    // Leaves out the streaks, known by their texture, and the flashes, known by zero width and 0.2
    // s life, because the hand-made run has neither.
    if (b->desc.uv[0] != 0.75f && !(b->desc.width == 0.0f && b->life == 0.2)) rotations.push_back(b->rotation);
  }
  EXPECT_EQ(rotations, expectedRotations);
  std::vector<float> widths;
  for (CLightningRun* run : ListedEffects<CLightningRun>()) widths.push_back(run->width);
  EXPECT_EQ(widths, expectedWidths);
}

TEST(FxHitImpactRandomOrder, BallSparkDrawsAlphaTextureDistanceYawPitch) {
  fx_test::RunRandomOrderCase(
      {"ball spark",
       [] { SpawnBallSpark(kHitPoint, 0xFFC86432, 0.3, 2.0f, 0.25f, true); },
       [](random_order_t& reference, const fx_test::made_t& made) {
         // The drawn alpha, 128 to 254, replaces the 0xFF of the colour passed in.
         const uint32_t alpha = 128u + reference.U32() % 127u;
         // The texture draw is thrown away here but must still be taken, or every later value
         // would be off by one draw.
         reference.U32();
         // At scale 2 the spark travels between 1.6 and 2.4.
         const float reach = (0.8f + 0.4f * reference.Uniform()) * 2.0f;
         const float yaw = kFullTurn * reference.Uniform();
         const float pitch = kFullTurn * reference.Uniform();
         ASSERT_EQ(made.billboards.size(), 1u);
         const CBillboard& spark = *made.billboards[0];
         EXPECT_EQ(spark.desc.color, (alpha << 24) | 0xC86432u);
         // The same red, green and blue with alpha 0.
         EXPECT_EQ(spark.color, 0x00C86432u);
         const D3DXVECTOR3 end = kHitPoint + reach * DirectionFromAngles(yaw, pitch);
         EXPECT_FLOAT_EQ(spark.positionTrack.a[0], end.x);
         EXPECT_FLOAT_EQ(spark.positionTrack.a[1], end.y);
         EXPECT_FLOAT_EQ(spark.positionTrack.a[2], end.z);
         EXPECT_TRUE(spark.depthTest);
       }});
}

// All six draws of a shard come before those of the next, so the loop has to visit the twelve in
// the order they were made.
TEST(FxHitImpactRandomOrder, IceShardDrawsLifeSizeTurnReachAngleDelay) {
  fx_test::RunRandomOrderCase(
      {"ice shards",
       [] { SpawnIceShards(kHitPoint, 2.0f, 0.1); },
       [](random_order_t& reference, const fx_test::made_t& made) {
         ASSERT_EQ(made.billboards.size(), 12u);
         for (const CBillboard* shard : made.billboards) {
           const double life = 0.4 + 0.1 * reference.Uniform();
           // Between 0.3 and 0.6 at scale 2.
           const float half = (0.15f + 0.15f * reference.Uniform()) * 2.0f;
           const float rotation = kFullTurn * reference.Uniform();
           const float reach = (1.4f + 0.7f * reference.Uniform()) * 2.0f;
           const float b = kFullTurn * reference.UniformBelowOne();
           // A random part of up to 0.2 s is added to the 0.1 s passed in, so shards start between
           // 0.1 s and 0.3 s.
           const double delay = 0.2 * reference.Uniform() + 0.1;
           EXPECT_DOUBLE_EQ(shard->life, life);
           EXPECT_FLOAT_EQ(shard->desc.width, half);
           EXPECT_FLOAT_EQ(shard->desc.rotation, rotation);
           // Sine on x and cosine on y measure the angle from straight up; z is untouched, so the
           // shards stay in the plane of the hit point.
           EXPECT_FLOAT_EQ(shard->positionTrack.a[0], kHitPoint.x + reach * std::sin(b));
           EXPECT_FLOAT_EQ(shard->positionTrack.a[1], kHitPoint.y + reach * std::cos(b));
           EXPECT_FLOAT_EQ(shard->positionTrack.a[2], kHitPoint.z);
           EXPECT_DOUBLE_EQ(shard->elapsed, -delay);
         }
       }});
}

// Sets up the full arm table together with a recording sound player.
class FxHitImpactArms : public effect_test::RecordingSoundTest {
 protected:
  void SetUp() override {
    // Every sound named in the two tables below gets a file here. They are written before the base
    // set-up runs, so they are already in place for it.
    for (const char* name : {"ef909", "ef933", "ef082", "ef376", "sb005", "sb002", "sb006", "ef078c", "ef079"}) {
      program_.write(std::string("sound/") + name + ".wav", effect_test::ToneWav());
    }
    RecordingSoundTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }

  CEffectArmTable arms_;
};

// Each row gives the id's streaks, its lightning arcs and the sounds played during the dispatch
// itself, in playing order, since the lists are compared element by element. Ids 673 to 675 play
// nothing at once.
TEST_F(FxHitImpactArms, EveryIdMakesItsStreaksArcsAndFirstSounds) {
  struct arm_case_t {
    int32_t id;
    size_t streaks;
    size_t arcs;
    std::vector<std::string> sounds;
  };
  const std::vector<std::string> light = {"ef909"};
  const std::vector<std::string> heavy = {"ef909", "ef933"};
  const std::vector<std::string> rings = {"ef909", "ef933", "ef082"};
  const arm_case_t cases[] = {
      {321, 3, 0, light},     {322, 3, 30, heavy},    {323, 3, 30, rings},   {468, 0, 30, rings},
      {608, 0, 0, rings},     {609, 0, 0, rings},     {199, 3, 0, light},    {305, 3, 0, light},
      {200, 3, 0, heavy},     {306, 3, 0, heavy},     {201, 3, 0, rings},    {307, 3, 0, rings},
      {248, 3, 0, rings},     {268, 3, 0, rings},     {269, 3, 0, rings},    {270, 3, 0, rings},
      {252, 3, 0, light},     {434, 3, 0, {"ef909", "ef082"}},
      {308, 3, 0, {"ef909", "ef376"}},                {309, 3, 0, {"ef909", "ef376", "ef933"}},
      {310, 3, 0, {"ef909", "ef376", "ef933", "ef082"}},
      {673, 0, 0, {}},        {674, 0, 0, {}},        {675, 0, 30, {}},
      {729, 0, 30, {"ef909", "ef933", "ef082", "sb005", "sb002", "sb006"}},
  };
  for (const arm_case_t& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    ClearEffectSounds();
    // The record of played sounds runs on through the rows, so the length before the dispatch
    // marks where this row's part begins. After 321 has played one sound, the row for 322 skips
    // one name.
    const size_t playedBefore = Played().size();
    SEffectRequest request;
    request.id = c.id;
    request.position = kHitPoint;
    request.scale = 2.0f;
    request.param1 = SEffectParam::FromFloat(30.0f);
    // Stops at an unregistered id, which would otherwise show up only as wrong counts.
    ASSERT_NE(arms_.Find(c.id), nullptr);
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
    EXPECT_EQ(Streaks().size(), c.streaks);
    EXPECT_EQ(ListedEffects<CLightningRun>().size(), c.arcs);
    std::vector<std::string> names = PlayedNames();
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(playedBefore));
    EXPECT_EQ(names, c.sounds);
  }
  // The loop resets only at the start of a row, so the effects of the last row are cleared here,
  // before the fixture is torn down.
  effect_test::ResetEffectEngine();
}

// An id starts either one fountain or seven. In these rows the single ones are silent, and the
// groups of seven play their sounds at once.
TEST_F(FxHitImpactArms, FountainIdsStartTheirFountains) {
  struct fountain_case_t {
    int32_t id;
    size_t fountains;
    std::vector<std::string> sounds;
  };
  const fountain_case_t cases[] = {{181, 1, {}},  {223, 1, {}},  {224, 7, {"ef933"}}, {374, 7, {"ef933"}},
                                   {433, 7, {"ef933"}}, {184, 7, {"ef078c", "ef079"}}};
  for (const fountain_case_t& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    ClearEffectSounds();
    const size_t playedBefore = Played().size();
    SEffectRequest request;
    request.id = c.id;
    request.position = kHitPoint;
    request.scale = 2.0f;
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
    EXPECT_EQ(ListedEffects<CSkillHit10>().size(), c.fountains);
    std::vector<std::string> names = PlayedNames();
    // Drops the names recorded by earlier rows, leaving those of this dispatch.
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(playedBefore));
    EXPECT_EQ(names, c.sounds);
  }
  effect_test::ResetEffectEngine();
}

}  // namespace
