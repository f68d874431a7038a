// Puppets of the sample figure in a 3D scene node, headless: the scene's core advances them and
// its render container places and draws them, unless they were made detached; an inverted
// puppet draws the figure with inverted colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "device/sound/direct_sound.h"
#include "model/instance/model.h"
#include "model/instance/model_pass.h"
#include "device/graphics/resources/d3d_texture.h"
#include "puppet/face_controller.h"
#include "puppet/holder/effect_holder.h"
#include "puppet/holder/model_holder.h"
#include "puppet/locus.h"
#include "puppet/player.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "tests/model/instance/pass_one_subsets.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/scene3d/scene_main_pass.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using velkor::puppet::implement_t;
using velkor::puppet::puppet_t;

// The pixel positions in the tests are chosen for this size and for the camera in set_camera; a
// change to either moves the figure under them.
constexpr int kFrameSize = 64;
// Opaque black. Pixels of exactly this colour count as background, so a black part of the figure
// would not be counted as lit.
constexpr std::uint32_t kClearColour = 0xFF000000;

// Builds a small world for each test: a device, the sample files as program folder, sound, then a
// core and a scene that point at each other. run_frame drives it one step at a time, and the tests
// read the result from the back buffer or the puppet's state.
class SamplePuppetFrame : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // run_frame clears the stencil along with the depth, so the depth format needs stencil bits.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kFrameSize, kFrameSize, D3DFMT_D24S8));
    test_support::UseTemporaryHomeOnce();
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));

    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    scene_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
    // The scene was given the core's raw pointer and the core now gets the scene's. Neither owns
    // the other, so the fixture has to keep both alive while frames run.
    core_->has_3d = scene_.get();
    // Kept in a member so that the token lives for the whole test.
    life_ = std::make_shared<int>(1);
    core_->life->tokens.push_back(life_);
    core_->activate();
  }
  // Takes things down in reverse order: the scene before the core it points to, then sound, and
  // the device last. Puppets held in a test's local variables are already gone by now.
  void TearDown() override {
    scene_.reset();
    core_.reset();
    DestroyDirectSound();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  std::shared_ptr<puppet_t> figure(bool detached) {
    auto made = puppet_t::create(scene_.get(), 'M', "FIGURE", 1.0f, true, detached);
    // Checks that the figure really has a loaded model, so that a missing sample file shows up
    // here and not as an empty picture later. Tests may then use a static_cast on the holder.
    auto* holder = dynamic_cast<velkor::puppet::model_t*>(made->get()->main_holder.get());
    EXPECT_TRUE(holder != nullptr && holder->model() != nullptr);
    return made;
  }

  // The scene's own camera moves with the core's advance; the test's camera replaces it.
  void set_camera() {
    const D3DVIEWPORT9 viewport{0, 0, kFrameSize, kFrameSize, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    D3D_SetPerspective(D3DX_PI / 6, 1.0f, 1.0f, 100.0f);
    // The eye is 3 units from the point it looks at, at height 1. With a 30 degree view the frame
    // is about 1.6 units high there, so row 20, 12 pixels above the middle, is at a height of
    // about 1.3.
    const D3DXVECTOR3 eye(0.0f, 1.0f, -3.0f), at(0.0f, 1.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3D_SetView(&eye, &at, &up);
    D3D_UpdateScreenTransform();
  }

  // One frame as the scene runs it: the core's advancers, the render nodes' pre-render hooks,
  // their main pass, and the models' pass drawing.
  void run_frame(double elapsed) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = elapsed;
    state.running = true;
    core_->advancers->advance_all(state);
    // Has to follow the advance, which would otherwise move the camera again before the drawing.
    set_camera();
    // Depth is cleared too, or the last frame's figure could hide this one.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kClearColour, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    // Direct3D 9 starts with lighting on, which would change the colours of anything drawn without
    // lights.
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    test_support::DrawSceneMainPass(*scene_);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  std::uint32_t pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }
  // The figure's chest, in front of the camera's look-at point.
  std::uint32_t torso() { return pixel(32, 20); }
  int lit_pixels() {
    int count = 0;
    // The comparison adds 0 or 1 for each pixel.
    for (std::uint32_t value : test_support::OpaqueBackBufferPixels(device_)) count += value != kClearColour;
    return count;
  }

  test_support::TempFolder folder_;
  const model_test::pass_one_subsets_t pass_one_;
  // Declared before the scene, so that the scene is destroyed first even if TearDown has not reset
  // them.
  std::shared_ptr<velkor::core::core_t> core_;
  std::unique_ptr<velkor::core::has_3d_t> scene_;
  std::shared_ptr<int> life_;
};

}  // namespace

TEST_F(SamplePuppetFrame, PuppetIsAdvancedPlacedAndDrawnThroughTheScenesContainers) {
  auto puppet = figure(false);
  // One frame is enough to start the standing motion, bring the puppet to full alpha and draw it.
  ASSERT_NO_FATAL_FAILURE(run_frame(0.05));
  auto* holder = static_cast<velkor::puppet::model_t*>(puppet->get()->main_holder.get());
  EXPECT_TRUE(holder->playing);
  EXPECT_EQ(puppet->get()->current_passive.lock(), puppet->get()->stand_request);
  EXPECT_EQ(puppet->get()->alpha, 255u);
  EXPECT_GT(lit_pixels(), 100);
  EXPECT_NE(torso(), kClearColour);
  EXPECT_NE(pixel(26, 48), kClearColour);  // a leg
  EXPECT_EQ(pixel(2, 2), kClearColour);

  // A puppet dropped by its owner leaves the containers at their next pass.
  puppet.reset();
  ASSERT_NO_FATAL_FAILURE(run_frame(0.05));
  EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(SamplePuppetFrame, DetachedPuppetNeitherAdvancesNorDrawsUntilItsOwnerInsertsIt) {
  auto puppet = figure(true);
  ASSERT_NO_FATAL_FAILURE(run_frame(0.05));
  EXPECT_EQ(puppet->get()->alpha, 0u);
  EXPECT_EQ(lit_pixels(), 0);
  // -1 stands for a puppet without a player, so the comparison after the next frame works in both
  // cases.
  const double clock = puppet->get()->player ? puppet->get()->player->clock : -1.0;
  ASSERT_NO_FATAL_FAILURE(run_frame(0.05));
  EXPECT_EQ(puppet->get()->player ? puppet->get()->player->clock : -1.0, clock);

  puppet->insert_into(*scene_);
  ASSERT_NO_FATAL_FAILURE(run_frame(0.05));
  EXPECT_GT(lit_pixels(), 100);
}

TEST_F(SamplePuppetFrame, InvertedPuppetDrawsTheFigureInvertedUntilItsFlagIsReleased) {
  auto puppet = figure(false);
  // No time passes in any frame of this test, so the pose stays the same and a change at the chest
  // comes from the inversion alone.
  ASSERT_NO_FATAL_FAILURE(run_frame(0.0));
  const std::uint32_t plain = torso();
  ASSERT_NE(plain, kClearColour);

  // The inversion lasts as long as this shared flag is held; the reset further down ends it
  // without another call on the puppet.
  auto inverted = std::make_shared<bool>(true);
  puppet->get()->push_invert(inverted);
  ASSERT_NO_FATAL_FAILURE(run_frame(0.0));
  const std::uint32_t shown = torso();
  EXPECT_NE(shown, plain);
  EXPECT_EQ(puppet->get()->stage_guard, nullptr);  // put back after the model's subsets
  // Red, green and blue in turn. A channel and its inverse add up to 255, so 200 should become
  // about 55; the tolerance of 64 lets it be anything up to 119.
  for (int shift : {16, 8, 0}) {
    SCOPED_TRACE(shift);
    const int before = static_cast<int>((plain >> shift) & 0xff);
    const int after = static_cast<int>((shown >> shift) & 0xff);
    EXPECT_LE(std::abs(before + after - 255), 64) << std::hex << plain << " " << shown;
  }
  inverted.reset();
  ASSERT_NO_FATAL_FAILURE(run_frame(0.0));
  EXPECT_EQ(torso(), plain);
}

// Everything is read straight after creation, with no frame run in between.
TEST_F(SamplePuppetFrame, EffectPuppetIsOfCategoryENamedAfterItsEffectAndRequestsNoMotion) {
  auto puppet = puppet_t::create_effect(scene_.get(), 7, false, 0, 0.0f, 0.0f, 1.0f, false);
  ASSERT_NE(puppet, nullptr);
  EXPECT_EQ(puppet->get()->category, 'E');
  EXPECT_NE(dynamic_cast<velkor::puppet::effect_t*>(puppet->get()->main_holder.get()), nullptr);
  EXPECT_EQ(puppet->get()->stand_request, nullptr);
  EXPECT_EQ(puppet->get()->basic_request, nullptr);
  EXPECT_EQ(puppet->get()->inversion_changes, 0);
  EXPECT_EQ(puppet->get()->priority, velkor::puppet::implement_t::kAdvanceOrder);
  EXPECT_EQ(puppet->get()->owner, puppet.get());
}

TEST_F(SamplePuppetFrame, HandleDuplicateIsRegisteredLikeItsSourceAndOwnedByItsNewHandle) {
  // Only the registration and ownership are tested and nothing is drawn, so the figure need not
  // exist.
  auto puppet = puppet_t::create(scene_.get(), 'S', "NO_SUCH_SPRITE", 1.0f, false, false);
  auto copy = puppet->duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get()->owner, copy.get());
  EXPECT_EQ(puppet->get()->owner, puppet.get());
  bool listed = false;
  // The body is converted to its node base before the addresses are compared, so the match holds
  // wherever that base lies in the object.
  scene_->renders->call_each([&](velkor::render::node_t& node) { listed |= &node == copy->get(); });
  EXPECT_TRUE(listed);
  velkor::puppet::implement_t* body = copy->get();
  // Keeps the body alive past its handle. Without it the read of the owner below could touch a
  // destroyed object.
  const std::shared_ptr<velkor::puppet::implement_t> kept = body->shared_from_this();
  copy.reset();
  EXPECT_EQ(body->owner, nullptr);
}

TEST_F(SamplePuppetFrame, HandleUpdateAndPlaceLeavesTheMotionAndItsAlphaFactorsAct) {
  // Detached, so that only the calls made here update it.
  auto puppet = figure(true);
  ASSERT_NE(puppet->get()->player, nullptr);
  const double clock = puppet->get()->player->clock;
  std::shared_ptr<double> half = puppet->push_alpha(0.5);
  set_camera();
  puppet->update_and_place(0.1);
  EXPECT_EQ(puppet->get()->player->clock, clock);
  // Half of 255 is 127.5, which is rounded up to 128.
  EXPECT_EQ(puppet->get()->alpha, 128u);
  half.reset();
  // Even with no time passing, this update drops the released factor, and the list goes with its
  // last entry.
  puppet->update_and_place(0.0);
  EXPECT_EQ(puppet->get()->alpha, 255u);
  EXPECT_EQ(puppet->get()->alpha_factors, nullptr);
}

namespace {

class observer_node_t final : public velkor::advancer::node_t {
 public:
  void advance(const velkor::inputter::state_t&) override { ++advances; }
  int advances = 0;
};

}  // namespace

TEST_F(SamplePuppetFrame, ObserversOfAGonePuppetAreAdvancedByTheCore) {
  auto puppet = figure(false);
  auto observer = std::make_shared<observer_node_t>();
  // A reference to the puppet's holder, valid only until the puppet is reset below.
  auto& holder = *puppet->get()->main_holder;
  holder.observers = std::make_unique<std::vector<std::weak_ptr<velkor::advancer::node_t>>>();
  holder.observers->push_back(observer);
  ASSERT_NO_FATAL_FAILURE(run_frame(0.05));
  EXPECT_EQ(observer->advances, 3);  // one a step of the model's rate, by the puppet
  puppet.reset();
  ASSERT_NO_FATAL_FAILURE(run_frame(0.05));
  // The frame is as long as the one before, but without the puppet the observer gets a single
  // advance from the core instead of one for each of three steps.
  EXPECT_EQ(observer->advances, 4);
}

TEST_F(SamplePuppetFrame, ThePlayersFigureShowsItsFacesAndLeavesATrailWhenItAttacks) {
  auto made = puppet_t::create(scene_.get(), 'M', "ENEMY\\UNIT0000000A", 1.0f, true, false);
  implement_t& player = *made->get();
  auto* faces = dynamic_cast<implement_t::face_controller_t*>(player.face_controller.get());
  ASSERT_TRUE(faces) << "the figure's model has the faces' material";
  ASSERT_EQ(faces->faces().size(), 6u);
  for (int still : {0, 1, 2, 5}) EXPECT_TRUE(faces->faces()[still].texture) << "face " << still;
  // Face 3 is of the other kind and has no place in the list of still faces above. Face 4 is in
  // neither check.
  EXPECT_EQ(faces->faces()[3].kind, 1);
  EXPECT_EQ(faces->current_face(), 5);

  // The swing's trail runs along the blade of the sword the player carries in slot 0; the battle
  // view plays an action's motion with face 0, the sample's angry face.
  player.set_accessory(0, "sword");
  made->play("ATTACK01", 0, 0, 0, 0.0);
  // The face changes within the call to play, before any frame has run.
  EXPECT_EQ(faces->current_face(), 0);
  EXPECT_EQ(faces->applied_texture(), faces->faces()[0].texture);
  EXPECT_NE(faces->applied_texture(), faces->faces()[5].texture) << "not the standing face";
  // Four frames of 0.05 make 0.2 in all. Six samples at 60 per second cover 0.1 of that, which
  // leaves room for the trail to start partway into the motion.
  for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(run_frame(0.05));
  ASSERT_TRUE(player.loci);
  ASSERT_EQ(player.loci->live.size(), 1u);
  const auto& trail = *player.loci->live.front();
  EXPECT_TRUE(trail.texture().texture) << "the table's trail texture";
  EXPECT_GE(trail.samples().size(), 6u) << "sampled at 60 per second at least";
}

TEST_F(SamplePuppetFrame, TrailTexturesAreSharedWhileHeldAndFailuresAreNotKept) {
  auto first = implement_t::locus_texture("BATTLE\\TRAIL.PNG");
  ASSERT_TRUE(first);
  EXPECT_EQ(implement_t::locus_texture("BATTLE\\TRAIL.PNG"), first);
  first.reset();
  auto again = implement_t::locus_texture("BATTLE\\TRAIL.PNG");
  ASSERT_TRUE(again) << "a released texture loads again";
  // The caller is the only owner, so whatever lets equal names share a texture holds no counted
  // reference to it.
  EXPECT_EQ(again.use_count(), 1);
  EXPECT_FALSE(implement_t::locus_texture("BATTLE\\NO_SUCH_TRAIL.PNG"));
}
