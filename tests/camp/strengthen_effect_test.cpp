// The strengthening effect: sounds inside a battle, the one effects node of a camp without a 3D
// scene, where the lights rise and the order of the effect layers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/camp_io.h"
#include "camp/effects/buildup_effect.h"
#include "camp/effects/effect_layers.h"
#include "camp/effects/effects_node.h"
#include "camp/facility/facilitator.h"
#include "camp/system/camp_system.h"
#include "device/sprite/scene_layers.h"
#include "effect/effect_list.h"
#include "effect/library/auras/upper.h"
#include "scene/node/pre_shared.h"
#include "scene/toplevel/toplevel_draws.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/headless_device.h"

namespace {

namespace camp = velkor::camp;

// Plays the strengthening effect on a camp system whose interface is in battle, lacks a 3D scene
// or has one, then checks the sounds, the number of top-level draws and the effects node. In
// battle there are sounds and a flash but no node; without a 3D scene, plays share one timed node;
// with a scene none is made. Two further tests check the mapping of a virtual point into the world
// and the render states of each effect layer. Effects live in a global pool, which the fixture
// clears after each test.
class PlainFacility : public camp::facilitator_t {
 public:
  PlainFacility() : facilitator_t(true, false) {}
  void open(camp::system_t&) override {}
};

class BattleIo : public camp::camp_io_t {
 public:
  bool in_battle() override { return true; }
};

// An interface without a 3D scene, as a camp screen opened over another interface has.
class NoSceneIo : public camp::camp_io_t {
 public:
  velkor::core::has_3d_t* get_has_3d() override { return nullptr; }
};

// A stopped frame still has dt but no elapsed time, so a node that counted dt would be caught by
// the waiting test.
velkor::inputter::state_t Frame(double seconds, bool running = true) {
  velkor::inputter::state_t state;
  state.dt = seconds;
  state.elapsed = running ? seconds : 0.0;
  state.running = running;
  return state;
}

class CampStrengthen : public ::testing::Test {
 protected:
  void TearDown() override {
    // Nodes owned by the system go while it still exists; the global effects are cleared last, so
    // the next test starts with free slots.
    if (system_) system_->owned->clear();
    system_.reset();
    efEffect::ClearEffects();
  }
  // The fixture keeps the system alive, so the reference holds until TearDown or another call,
  // which replaces the system.
  camp::system_t& System(std::shared_ptr<velkor::data::io_t> io) {
    system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<PlainFacility>(), std::move(io));
    return *system_;
  }

  scene_test::ScopedFakes fakes_;
  std::shared_ptr<camp::system_t> system_;
};

TEST_F(CampStrengthen, InBattleThreeSoundsFollowTheFlash) {
  camp::system_t& scene = System(std::make_shared<BattleIo>());
  std::vector<size_t> flashes_at_sound;
  // Copies the current links and swaps one function, which notes each sound together with the
  // number of top-level draws at that moment.
  velkor::scene_links::shell_links_t links = velkor::scene_links::shell();
  links.play_effect = [&](const char* name) {
    fakes_.shell.effects.push_back(name);
    flashes_at_sound.push_back(ToplevelDrawCount());
  };
  velkor::scene_links::set_shell_links(links);
  camp::buildup_effect_t().play(scene);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"ef064", "ef109", "ef802"}));
  // A count of 1 at the first sound already means that the flash was added before any sound
  // played.
  EXPECT_EQ(flashes_at_sound, (std::vector<size_t>{1, 1, 1}));
  EXPECT_FALSE(scene.effects_used) << "nothing drawn in a battle";
  // Equal numbers mean that every slot is free, so no effect was spawned.
  EXPECT_EQ(efEffect::EffectSlotCount(), efEffect::FreeEffectSlots().size());
}

TEST_F(CampStrengthen, PlaysWithoutA3DSceneShareOneNode) {
  camp::system_t& scene = System(std::make_shared<NoSceneIo>());
  camp::buildup_effect_t effect;
  effect.play(scene);
  // Asking for 0 seconds serves as a lookup: it returns the existing node and leaves its longer
  // time alone.
  std::shared_ptr<camp::effects_t> node = camp::ensure_effects_node(scene, 0.0);
  EXPECT_TRUE(scene.effects_used);
  EXPECT_EQ(node->remaining, 10.0);
  // 10 - 4 = 6 seconds remain. Asking for 3 then changes nothing, while a new play raises the time
  // to 10 again, on the same node.
  scene.advancers->advance_all(Frame(4.0));
  EXPECT_EQ(node->remaining, 6.0);
  EXPECT_EQ(camp::ensure_effects_node(scene, 3.0), node) << "the longer time stays";
  EXPECT_EQ(node->remaining, 6.0);
  effect.play(scene);
  EXPECT_EQ(camp::ensure_effects_node(scene, 0.0), node);
  EXPECT_EQ(node->remaining, 10.0);
  EXPECT_EQ(ToplevelDrawCount(), 1u) << "the first flash has faded, the second shows";
}

TEST_F(CampStrengthen, CampWithA3DSceneMakesNoNode) {
  camp::system_t& scene = System(std::make_shared<camp::camp_io_t>());
  camp::buildup_effect_t().play(scene);
  EXPECT_FALSE(scene.effects_used) << "the 3D scene updates and draws the effects";
  EXPECT_EQ(ToplevelDrawCount(), 1u);
}

TEST_F(CampStrengthen, NodeWaitsForRunningTimeAndTheLastEffect) {
  camp::system_t& scene = System(std::make_shared<NoSceneIo>());
  // A weak pointer, because a shared one would keep the node alive and expired() could not report
  // that the scene let it go.
  std::weak_ptr<camp::effects_t> node = camp::ensure_effects_node(scene, 1.0);
  scene.advancers->advance_all(Frame(5.0, false));
  ASSERT_FALSE(node.expired());
  EXPECT_EQ(node.lock()->remaining, 1.0) << "stopped time neither counts nor expires";
  efEffect::SpawnUpperRed(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  // 1.5 seconds exceed the one remaining, yet the node stays while an effect is alive and starts
  // another second.
  scene.advancers->advance_all(Frame(1.5));
  ASSERT_FALSE(node.expired());
  EXPECT_EQ(node.lock()->remaining, 1.0) << "another second while effects remain";
  efEffect::ClearEffects();
  // The pool is empty now, and exactly one second uses up the time: reaching zero is enough to
  // remove the node.
  scene.advancers->advance_all(Frame(1.0));
  EXPECT_TRUE(node.expired());
  std::weak_ptr<camp::effects_t> next = camp::ensure_effects_node(scene, 2.0);
  EXPECT_FALSE(next.expired()) << "a fresh node after the last one went";
}

// Checks the mapping by a round trip: the point goes from virtual coordinates into the world, and
// D3DXVec3Project brings it back to pixels.
TEST_F(CampStrengthen, UnprojectsTheVirtualPointUnderTheCamera) {
  const D3DVIEWPORT9 viewport{0, 0, 1920, 1080, 0.0f, 1.0f};
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 16.0f / 9.0f, 1.0f, 1000.0f);
  D3DXMATRIX view;
  const D3DXVECTOR3 eye(0.0f, 20.0f, -40.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  const float saved_scale = g_SceneScreenScale;
  const float saved_x = g_SceneScreenOffsetX;
  const float saved_y = g_SceneScreenOffsetY;
  g_SceneScreenScale = 1.5f;
  g_SceneScreenOffsetX = 0.0f;
  g_SceneScreenOffsetY = 0.0f;
  const D3DXVECTOR3 world = camp::unproject_virtual_point(1184.0f, 684.0f, 0.9f, viewport, projection, view);
  // The globals are put back straight after the call, before the checks; projecting back uses only
  // the local matrices and viewport.
  g_SceneScreenScale = saved_scale;
  g_SceneScreenOffsetX = saved_x;
  g_SceneScreenOffsetY = saved_y;
  D3DXVECTOR3 screen;
  D3DXVec3Project(&screen, &world, &viewport, &projection, &view, nullptr);
  // Virtual coordinates times the scale 1.5 give pixels: 1184 becomes 1776 and 684 becomes 1026,
  // with both offsets zero.
  EXPECT_NEAR(screen.x, 1776.0f, 0.05f);
  EXPECT_NEAR(screen.y, 1026.0f, 0.05f);
  EXPECT_NEAR(screen.z, 0.9f, 1e-4f);
  // The camera looks along x = 0, and pixel 1776 lies right of the centre at 960, so x must be
  // positive.
  EXPECT_GT(world.x, 0.0f) << "right of the target";
}

// Reads real render states, so it needs a device instead of the scene fakes.
class CampStrengthenLayers : public test_support::HeadlessDeviceTest {};

TEST_F(CampStrengthenLayers, SolidLayerWithDepthThenSubtractiveAlphaAdditive) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 180));
  struct pass_t {
    int layer;
    uint32_t depth;
    uint32_t blending;
    uint32_t op;
    uint32_t dest;
  };
  std::vector<pass_t> passes;
  const uint32_t blend_op_before = Render(D3DRS_BLENDOP);
  // The states are read inside the callback, at the moment a layer would draw, since they change
  // from one layer to the next.
  camp::draw_effect_layers([&](int layer) {
    passes.push_back({layer, Render(D3DRS_ZENABLE), Render(D3DRS_ALPHABLENDENABLE), Render(D3DRS_BLENDOP),
                      Render(D3DRS_DESTBLEND)});
    EXPECT_EQ(Render(D3DRS_ALPHAREF), 8u);
    EXPECT_EQ(Render(D3DRS_LIGHTING), 0u);
  });
  // The loop below indexes four passes, so a different number has to stop the test here.
  ASSERT_EQ(passes.size(), 4u);
  // Layer 0 uses depth without blending. The others ignore depth and blend: 6 subtracts its source
  // from the target, 2 mixes by alpha and 5 adds. The order matters, because blending results
  // depend on what is already drawn.
  const pass_t expected[] = {
      {0, 1, 0, D3DBLENDOP_ADD, D3DBLEND_INVSRCALPHA},
      {6, 0, 1, D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE},
      {2, 0, 1, D3DBLENDOP_ADD, D3DBLEND_INVSRCALPHA},
      {5, 0, 1, D3DBLENDOP_ADD, D3DBLEND_ONE},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(passes[i].layer, expected[i].layer);
    EXPECT_EQ(passes[i].depth, expected[i].depth);
    EXPECT_EQ(passes[i].blending, expected[i].blending);
    EXPECT_EQ(passes[i].op, expected[i].op);
    EXPECT_EQ(passes[i].dest, expected[i].dest);
  }
  EXPECT_EQ(Render(D3DRS_BLENDOP), blend_op_before) << "the blend goes back";
}

}  // namespace
