// The ambient particle scene: what the script settings store, when particles are due, how many a
// pre-roll makes, the reuse of dead particles, the camera's turn, and the rates that must not
// stall the game.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_list.h"
#include "effect/effect_update.h"
#include "effect/scene/scene_info.h"
#include "effect/scene/scene_mgr.h"
#include "effect/scene/scene_particles.h"
#include "tests/effect/recording_effect.h"

namespace {

using namespace efEffect;

// Drives the scene through its script functions and checks the particles, log lines and camera
// that result. SetSceneInfo fills shared settings, ExecScene makes the scene from them or keeps
// the one that stands, and UpdateEffects or a direct Update moves it on and spawns what is due.
// The settings have to be in place before the scene runs, and SetSceneArea has to come after
// SetSceneInfo, which overwrites the area of known kinds.
class SceneMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  // The settings and the camera are held apart from the scene, so they are cleared along with the
  // engine on both sides of a test.
  static void Reset() {
    effect_test::ResetEffectEngine();
    GetSceneInfo() = {};
    GetSceneCamera() = {};
  }
};

TEST_F(SceneMgrTest, SetSceneInfoResetsTheAreaOfTheKnownKindsAndPicksTheirTexture) {
  // A null or empty name, or one starting with an asterisk, gives the kind's own texture; \"rain\"
  // is taken as written. Kind 9 is unknown and keeps the area it finds.
  const struct {
    int32_t type;
    const char* name;
    const char* texture;
    float halfWidth, top, bottom;
  } cases[] = {
      {1, "*", "firefly", 50.0f, 20.0f, -20.0f},   {1, nullptr, "firefly", 50.0f, 20.0f, -20.0f},
      {0, "", "ball_02", 50.0f, 50.0f, -50.0f},    {4, "*snow", "ball_02", 50.0f, 50.0f, -50.0f},
      {2, "rain", "rain", 50.0f, 50.0f, -50.0f},   {9, nullptr, "ball_02", 7.0f, 3.0f, -3.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // An area no kind uses, so the cases show whether SetSceneInfo replaced it.
    SetSceneArea(7.0f, 3.0f, -3.0f);
    SetSceneInfo(c.type, c.name, 2.0f, 3.0f, 4.0);
    const SSceneInfo& info = GetSceneInfo();
    EXPECT_EQ(info.textureName, c.texture);
    EXPECT_EQ(info.halfWidthX, c.halfWidth);
    EXPECT_EQ(info.halfWidthZ, c.halfWidth);
    EXPECT_EQ(info.top, c.top);
    EXPECT_EQ(info.bottom, c.bottom);
    EXPECT_EQ(info.speed, 2.0f);
    EXPECT_EQ(info.rate, 4.0);
  }
}

TEST_F(SceneMgrTest, SpawnCountTruncatesAndTurnsMinusOneAndBelowIntoAllBits) {
  const struct {
    double quotient;
    uint32_t count;
  } cases[] = {{0.0, 0}, {2.9, 2}, {-0.5, 0}, {-1.0, 0xFFFFFFFFu}, {-7.5, 0xFFFFFFFFu}, {4294967297.5, 1}};
  // The count keeps the low 32 bits: 4294967297.5 is 2^32 + 1.5, which truncates and wraps to 1. A
  // quotient of -0.5 truncates to 0, while -1 and below give all bits.
  for (const auto& c : cases) EXPECT_EQ(SceneSpawnCount(c.quotient), c.count) << c.quotient;
  // A step from before the start spawns one when the interval fits in it, none otherwise.
  EXPECT_EQ(SceneSpawnsDue(0.0, 0.1, 0.05), 1u);
  // An interval as long as the step still fits: the start is at -0.1 / 0.1 = -1, which counts as
  // all bits, and 0 less that wraps to 1.
  EXPECT_EQ(SceneSpawnsDue(0.0, 0.1, 0.1), 1u);
  EXPECT_EQ(SceneSpawnsDue(0.0, 0.1, 0.2), 0u);
}

TEST_F(SceneMgrTest, RateTwoFlakesAtSixtyFramesASecondSpawnTwoInEveryThreeFrames) {
  SetSceneInfo(kSceneFlakes, nullptr, 10.0f, 1.0f, 2.0);
  ExecScene(false);
  std::vector<size_t> counts;
  for (int frame = 0; frame <= 31; ++frame) {  // the first update of a new effect runs with dt 0
    UpdateEffects(1.0 / 60.0);
    counts.push_back(CSceneMgr::Existing()->AliveParticles());
  }
  // The counts are unsigned, so a drop between frames would wrap to a huge number and fail here
  // too.
  for (size_t frame = 1; frame < counts.size(); ++frame) EXPECT_LE(counts[frame] - counts[frame - 1], 1u);
  // Each step counts from its own start (elapsed - dt), so a frame ending just short of a spawn
  // boundary may lose that spawn: 20 at most in 30 frames, one fewer at a boundary.
  EXPECT_EQ(counts[3], 2u);
  EXPECT_GE(counts[31], 19u);
  // Frame 31 ends near 0.517 s, 20.67 intervals in, so 20 is the ceiling.
  EXPECT_LE(counts[31], 20u);
}

// Halving the fireflies' rate doubles their interval, which then no longer fits in a pre-roll
// step: the count falls from 50 to 0, not to 25.
TEST_F(SceneMgrTest, PreRollOfANewSceneSpawnsOnePerStepWhenTheIntervalFits) {
  const struct {
    int32_t type;
    double rate;
    size_t particles;
  } cases[] = {
      {kSceneFlakes, 1.0, 150}, {kSceneFireflies, 1.0, 50}, {kSceneStreaks, 3.0, 150},
      {kSceneBlueSparks, 1.0, 10}, {kSceneGreenSparks, 1.0, 10}, {kSceneFireflies, 0.5, 0}, {kSceneNone, 1.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    SetSceneInfo(c.type, nullptr, 0.01f, 1.0f, c.rate);  // slow, so nothing ends meanwhile
    ExecScene(true);
    CSceneMgr* scene = CSceneMgr::Existing();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->active);
    EXPECT_TRUE(scene->visible);
    EXPECT_EQ(scene->AliveParticles(), c.particles);
    EXPECT_EQ(scene->Particles().size(), c.particles);
    // ExecScene keeps a scene that stands, so each case has to release its own.
    ReleaseScene();
    EXPECT_EQ(CSceneMgr::Existing(), nullptr);
  }
}

TEST_F(SceneMgrTest, ADeadParticleIsReusedBeforeTheListGrows) {
  SetSceneInfo(kSceneBlueSparks, nullptr, 1000.0f, 1.0f, 1.0);  // each spark ends within its first step
  ExecScene(true);
  CSceneMgr* scene = CSceneMgr::Existing();
  ASSERT_NE(scene, nullptr);
  // The pre-roll of this kind spawns ten times, as the test above shows; each spark finds the last
  // one dead and takes its place, leaving one entry.
  EXPECT_EQ(scene->Particles().size(), 1u);
  EXPECT_EQ(scene->AliveParticles(), 0u);
}

TEST_F(SceneMgrTest, ParticlesStartInsideTheAreaAroundTheTarget) {
  SSceneInfo info;
  SetSceneInfo(kSceneFireflies, nullptr, 1.0f, 2.0f, 1.0);
  info = GetSceneInfo();
  const D3DXVECTOR3 target(100.0f, 10.0f, -30.0f);
  for (int i = 0; i < 50; ++i) {
    std::optional<CBillboard> slot;
    ASSERT_TRUE(MakeSceneParticle(info, target, slot));
    const CBillboard* particle = &*slot;
    // The bounds are the fireflies' default area, 50 to each side and 20 up and down, measured
    // from the target and not from the origin.
    EXPECT_LE(std::fabs(particle->position.x - target.x), 50.0f);
    EXPECT_LE(std::fabs(particle->position.z - target.z), 50.0f);
    EXPECT_GE(particle->position.y, target.y - 20.0f);
    EXPECT_LE(particle->position.y, target.y + 20.0f);
    EXPECT_EQ(particle->layer, kSceneLayer);
    EXPECT_GE(particle->color >> 24, 160u);
    EXPECT_GT(particle->life, 0.0);
  }
  // A kind without particles returns false and leaves the slot empty.
  info.type = 6;
  std::optional<CBillboard> slot;
  EXPECT_FALSE(MakeSceneParticle(info, target, slot));
  EXPECT_FALSE(slot.has_value());
}

TEST_F(SceneMgrTest, RatesWithoutAUsableIntervalSpawnNothingAndLogOncePerScene) {
  const struct {
    int32_t type;
    double rate;
    // The line for NaN is matched without its number, because the printed form of NaN differs
    // between C libraries.
    const char* logged;
  } cases[] = {
      {kSceneFlakes, 0.0, "rate(0) spawns nothing"},
      {kSceneFireflies, -2.0, "rate(-2) spawns nothing"},
      {kSceneStreaks, std::numeric_limits<double>::quiet_NaN(), "spawns nothing"},
      {kSceneBlueSparks, 1.0e9, "spawns in one update"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    SetSceneInfo(c.type, nullptr, 1.0f, 1.0f, c.rate);
    testing::internal::CaptureStderr();
    ExecScene(false);
    // Five updates give a repeated message the chance to show.
    for (int frame = 0; frame < 5; ++frame) UpdateEffects(0.5);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CSceneMgr::Existing()->Particles().size(), 0u);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // The first and last find agree only when the name occurs no more than once.
    EXPECT_EQ(log.find("CSceneMgr"), log.rfind("CSceneMgr")) << "one line per scene: " << log;
    ReleaseScene();
  }
}

TEST_F(SceneMgrTest, ParticlesThatNeverDieStopSpawningAtTheLimitWithOneLine) {
  SetSceneInfo(kSceneFireflies, nullptr, 0.0f, 1.0f, 100.0);  // no speed: the fireflies never fade
  testing::internal::CaptureStderr();
  ExecScene(false);
  // The first update runs with dt 0, so eleven of the twelve bring spawns, about 11,000 in all. A
  // limit above that would need more updates to be reached.
  for (int frame = 0; frame < 12; ++frame) UpdateEffects(1.0);  // 1,000 spawns due each time
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CSceneMgr::Existing()->Particles().size(), kSceneMaxParticles);
  EXPECT_NE(log.find("no more are spawned"), std::string::npos) << log;
  EXPECT_EQ(log.find("CSceneMgr"), log.rfind("CSceneMgr")) << "one line per scene: " << log;
}

TEST_F(SceneMgrTest, SceneIsOneScenarioEffectOfLayerFiveThatClearEffectsEnds) {
  SetSceneInfo(kSceneFlakes, nullptr, 1.0f, 1.0f, 1.0);
  // Stored settings alone do not make a scene: both queries stay false until ExecScene.
  EXPECT_FALSE(IsSceneActive());
  EXPECT_FALSE(IsSceneVisible());
  ExecScene(false);
  CSceneMgr* scene = CSceneMgr::Existing();
  ASSERT_NE(scene, nullptr);
  ExecScene(false);
  EXPECT_EQ(CSceneMgr::Existing(), scene);
  EXPECT_EQ(scene->layer, 5);
  EXPECT_EQ(scene->updateMask, kEffectScenarioGroup);
  EXPECT_EQ(scene->drawMask, kEffectScenarioGroup);
  EXPECT_EQ(EffectLayerCount(5), 1);
  SetSceneActive(false);
  SetSceneVisible(false);
  EXPECT_FALSE(IsSceneActive());
  EXPECT_FALSE(IsSceneVisible());
  // Two updates are needed, as the first runs with dt 0 and would spawn nothing even in an active
  // scene.
  UpdateEffects(1.0);
  UpdateEffects(1.0);
  EXPECT_EQ(scene->Particles().size(), 0u) << "an inactive scene spawns nothing";
  // This destroys the scene, so the local pointer must not be used after it.
  ClearEffects();
  EXPECT_EQ(CSceneMgr::Existing(), nullptr);
  SetSceneActive(true);  // no scene: nothing happens
  EXPECT_FALSE(IsSceneActive());
}

TEST_F(SceneMgrTest, CameraTurnsAtOnceThenBackOverItsDurationAndTheDeviceCameraComesBack) {
  // The camera functions work on the global application, so a plain object without a device stands
  // in for it during this test.
  auto app = std::make_unique<D3DApplication>();
  D3DApplication* saved = g_D3DApplication;
  g_D3DApplication = app.get();
  const D3DXVECTOR3 eye(0.0f, 100.0f, -100.0f), at(1.0f, 2.0f, 3.0f), up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);

  // A duration of 0 sets both ends of the turn at once; the timed call below then starts from the
  // yaw reached here.
  SetSceneCamera(0.0, 90.0f, 0.0f, 0.0f);
  EXPECT_EQ(GetSceneCamera().fromYaw, 90.0f * kSceneRadiansPerDegree);
  EXPECT_EQ(GetSceneCamera().toYaw, 90.0f * kSceneRadiansPerDegree);
  SetSceneCamera(2.0, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(GetSceneCamera().fromYaw, 90.0f * kSceneRadiansPerDegree);
  EXPECT_EQ(GetSceneCamera().toYaw, 0.0f);

  // With no area each spark starts at the camera's target, which the update's step puts where the
  // turn has reached; a fresh scene spawns one spark per step.
  SetSceneInfo(kSceneBlueSparks, nullptr, 0.01f, 1.0f, 1.0);
  // Only the width is zero. The height range remains, so just x and z are compared below.
  SetSceneArea(0.0f, 10.0f, -10.0f);
  ExecScene(false);
  CSceneMgr* scene = CSceneMgr::Existing();
  scene->Update(1.0);
  EXPECT_DOUBLE_EQ(GetSceneCamera().elapsed, 1.0);
  EXPECT_EQ(g_D3DApplication->at, at) << "the device camera is restored after the update";
  // Elapsed would be 1 + 5 = 6 and stops at 2, so the turn ends exactly at its goal.
  scene->Update(5.0);
  EXPECT_DOUBLE_EQ(GetSceneCamera().elapsed, 2.0) << "clamped to the duration";
  ASSERT_EQ(scene->Particles().size(), 2u);
  const D3DXVECTOR3 halfway = scene->Particles()[0].billboard->desc.position;
  const D3DXVECTOR3 end = scene->Particles()[1].billboard->desc.position;
  // One second of two is 45 degrees, which puts the target at (-sin 45, cos 45); at 0 degrees it
  // is (0, 1).
  EXPECT_NEAR(halfway.x, -0.70710678f, 1e-5f);
  EXPECT_NEAR(halfway.z, 0.70710678f, 1e-5f);
  EXPECT_NEAR(end.x, 0.0f, 1e-5f);
  EXPECT_NEAR(end.z, 1.0f, 1e-5f);
  // The scene ends while the local application is still installed, and the global pointer is put
  // back before that object is destroyed.
  ClearEffects();
  g_D3DApplication = saved;
}

}  // namespace
