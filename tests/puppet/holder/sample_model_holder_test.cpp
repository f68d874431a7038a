// Model holders on the sample figure from the built sample archive: loading by the factory,
// the cross-fade rule and its history, repeats and their end, placement, pass drawing flags and
// the opacity shared by holders of one object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "model/instance/model.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "puppet/holder/model_holder.h"
#include "puppet/render/render_param.h"
#include "puppet/render/render_pass.h"
#include "tests/puppet/holder/sample_program_test.h"

namespace {

using velkor::puppet::model_t;

// The least a render call needs: neither inverted nor placed elsewhere, with the outputs of
// alt_placement left untouched.
struct plain_params_t final : velkor::puppet::render_param_t {
  bool is_inverted() const override { return false; }
  bool has_alt_placement() const override { return false; }
  void alt_placement(D3DXVECTOR3*, D3DXVECTOR2*) const override {}
};

class SampleModelHolder : public holder_test::SampleProgramTest {
 protected:
  // Makes the holder through the factory and fails the test if loading logs anything. The cast
  // relies on the letter M giving a model_t, and ownership passes from the factory's pointer to
  // the typed one.
  std::unique_ptr<model_t> figure(std::int32_t option = 1) {
    testing::internal::CaptureStderr();
    auto made = velkor::puppet::make_holder('M', "figure", true, option, 0, nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "");
    return std::unique_ptr<model_t>(static_cast<model_t*>(made.release()));
  }

  // Asks the object itself, so that expected times do not come from the holder under test.
  static double period(const model_t& holder, const char* name) {
    D3DObject& object = *holder.model()->object;
    return object.GetAnimationPeriod(object.FindAnimation(name));
  }
};

}  // namespace

TEST_F(SampleModelHolder, FactoryLoadsTheFigureWithItsDrawFlagsCleared) {
  auto holder = figure();
  ASSERT_NE(holder->model(), nullptr);
  EXPECT_EQ(holder->model()->flags & (CModel::kFlagPassDrawn | CModel::kFlagVisible), 0);
  EXPECT_EQ(holder->update_rate(), 60u);
  EXPECT_GT(holder->motion_length("ATTACK01"), 0.0);
  EXPECT_NE(holder->make_locater({}, "CHEST"), nullptr);
  EXPECT_EQ(holder->make_locater({}, "NO_SUCH_FRAME"), nullptr);
  // A model that cannot be loaded still gives a holder, which answers false, zero or null, so
  // callers need no check on the pointer from the factory.
  auto missing = velkor::puppet::make_holder('M', "absent", true, 0, 0, nullptr);
  EXPECT_FALSE(missing->play("STAND", false));
  EXPECT_EQ(missing->motion_length("STAND"), 0.0);
  EXPECT_EQ(missing->make_locater({}, "CHEST"), nullptr);
}

TEST_F(SampleModelHolder, CollectedModelKeepsTheObjectAfterTheHolderGoes) {
  auto holder = figure();
  // Leaves a repeat running, so that its end still lies ahead when the holder goes.
  ASSERT_TRUE(holder->play_repeat("WALK", 0.0, 1));
  velkor::puppet::resource_list_t resources;
  holder->collect_resources(resources);
  CModel* model = holder->model();
  // One reference for the holder and one for the resource list. The list's reference keeps the
  // model valid for the rest of the test.
  EXPECT_EQ(model->refCount, 2);
  holder.reset();
  EXPECT_EQ(model->refCount, 1);
  ASSERT_NE(model->object, nullptr);
  EXPECT_EQ(model->object->eventCallback, nullptr);
  model->Draw(nullptr, 3.0);  // past the end key: nothing calls the gone holder
}

// WALK is replaced after 0.05 seconds, less than a tenth, so the fade goes out from STAND, which
// had run 0.4 seconds and so more than a quarter.
TEST_F(SampleModelHolder, MotionReplacedWithinATenthRestoresTheOldestThatRanAQuarter) {
  auto holder = figure();
  ASSERT_TRUE(holder->play("STAND", false));
  holder->update(0.4);
  ASSERT_TRUE(holder->play("WALK", false));
  ASSERT_EQ(holder->history().size(), 2u);
  EXPECT_NEAR(holder->history()[0].played, 0.4, 1e-9);
  holder->update(0.05);
  const double stand = period(*holder, "STAND");
  const double attack = period(*holder, "ATTACK01");
  // A shorter STAND would have nothing left to play, and the expected fade would be clamped to 0
  // whatever the holder did.
  ASSERT_GT(stand, 0.4);
  velkor::puppet::motion_record_t next = holder->find_motion("ATTACK01");
  ASSERT_GE(next.set, 0);
  const double fade = holder->blend_time(next);
  // Nine tenths of the shorter of the new motion's period and what is left of STAND, kept between
  // 0 and 0.25.
  EXPECT_NEAR(fade, std::min(0.25, std::max(0.0, 0.9 * std::min(attack, stand - 0.4))), 1e-9);
  // blend_time does more than compute: it has also put STAND back as the object's current set, in
  // place of WALK.
  EXPECT_EQ(holder->model()->object->currentSet, holder->model()->object->FindAnimation("STAND"));
  // Changes only the local record, to make the new period the likely limit: 0.9 * 0.2 gives 0.18
  // if STAND has at least 0.2 left.
  next.period = 0.2;
  holder->update(0.0);
  EXPECT_NEAR(holder->blend_time(next), std::min(0.25, std::max(0.0, 0.9 * std::min(0.2, stand - 0.4))), 1e-9);
}

// After 0.15 seconds STAND counts as having run, so nothing older is restored. The fade is 0.9 *
// 0.15 = 0.135 while the new period is longer, and 0.9 * 0.1 = 0.09 once the period is the shorter
// one.
TEST_F(SampleModelHolder, FadeAfterATenthIsBoundedByTheTimeRunAndTheNewPeriod) {
  auto holder = figure();
  ASSERT_TRUE(holder->play("STAND", false));
  holder->update(0.15);
  velkor::puppet::motion_record_t next = holder->find_motion("WALK");
  // Overwritten so that the result does not depend on how long the sample's WALK is.
  next.period = 1.0;
  EXPECT_NEAR(holder->blend_time(next), 0.9 * 0.15, 1e-9);
  next.period = 0.1;
  EXPECT_NEAR(holder->blend_time(next), 0.09, 1e-9);
}

TEST_F(SampleModelHolder, HistoryKeepsTheLastTenMotions) {
  auto holder = figure();
  const char* names[] = {"STAND", "WALK", "BASIC", "ATTACK01"};
  // Eleven plays push out the first, STAND. The oldest kept is number 1, WALK, and the newest is
  // number 10, where 10 % 4 = 2 picks BASIC.
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(holder->play(names[i % 4], false)) << i;
  ASSERT_EQ(holder->history().size(), 10u);
  EXPECT_EQ(holder->history().front().set, holder->model()->object->FindAnimation("WALK"));
  EXPECT_EQ(holder->history().back().set, holder->model()->object->FindAnimation("BASIC"));
}

TEST_F(SampleModelHolder, RepeatWithoutAPassLeftPlaysOnceAndAMissingKeyStopsPlayAt) {
  auto holder = figure();
  const double length = period(*holder, "ATTACK01");
  // A start 2.5 lengths in uses up both passes, so the motion is played once instead of being
  // repeated.
  ASSERT_TRUE(holder->play_repeat("ATTACK01", 2.5 * length, 2));
  EXPECT_EQ(holder->history().back().flags, model_t::kOnceFlags);
  // The top four bits of the object's flags tell the two apart: 1 for the single play, 0 for the
  // repeat below.
  EXPECT_EQ(holder->model()->object->flags >> 28, 1u);
  ASSERT_TRUE(holder->play_repeat("ATTACK01", 0.0, 2));
  EXPECT_EQ(holder->passes_left(), 2);
  EXPECT_EQ(holder->model()->object->flags >> 28, 0u);
  EXPECT_TRUE(holder->playing);
  // A failed play leaves the running motion alone; a failed play_at stops it and takes the
  // holder's callback off the object.
  EXPECT_FALSE(holder->play("NO_SUCH_MOTION", false));
  EXPECT_TRUE(holder->playing);
  EXPECT_FALSE(holder->play_at("NO_SUCH_MOTION", 0.0));
  EXPECT_FALSE(holder->playing);
  EXPECT_EQ(holder->model()->object->eventCallback, nullptr);
}

TEST_F(SampleModelHolder, RepeatStopsAfterItsPasses) {
  auto holder = figure();
  const double length = period(*holder, "WALK");
  ASSERT_TRUE(holder->play_repeat("WALK", 0.0, 2));
  // One and a half lengths end the first of the two passes; the further length below goes past the
  // end of the second.
  for (double t = 0.0; t < 1.5 * length; t += 1.0 / 60.0) holder->update(1.0 / 60.0);
  EXPECT_TRUE(holder->playing);
  EXPECT_EQ(holder->passes_left(), 1);
  for (double t = 0.0; t < length; t += 1.0 / 60.0) holder->update(1.0 / 60.0);
  EXPECT_FALSE(holder->playing);
}

TEST_F(SampleModelHolder, PlacementTurnsHalfARoundAndOnlyRebuildsOnAChange) {
  auto holder = figure();
  holder->facing_angle = 0.5f;
  // Lets the first placement show the facing of 0.5 at once, so that the expected matrix can use
  // it without any turning.
  holder->snap_direction();
  velkor::puppet::placement_t placement;
  placement.position = {1.0f, 2.0f, 3.0f};
  placement.size = {2.0f, 4.0f};
  placement.rotation = 0.3f;
  placement.pivot = 0.5f;
  placement.colour = 0x80FFFFFF;
  holder->place(placement);
  EXPECT_EQ(holder->direction(), 0.5f);
  EXPECT_EQ(holder->opacity(), 0x80u);
  D3DXMATRIX scaling, up, turn, down, moved;
  D3DXMatrixScaling(&scaling, 2.0f, 4.0f, 2.0f);
  // The pivot is a share of the height: 0.5 * 4 = 2. Moving by it before the turn and back after
  // it makes the model tilt about that point.
  D3DXMatrixTranslation(&up, 0.0f, 2.0f, 0.0f);
  D3DXMatrixRotationYawPitchRoll(&turn, 0.5f + 3.1415927f, 0.3f, 0.0f);
  D3DXMatrixTranslation(&down, 0.0f, -2.0f, 0.0f);
  D3DXMatrixTranslation(&moved, 1.0f, 2.0f, 3.0f);
  // D3DX matrices apply from left to right: scale first, then turn about the pivot, then move to
  // the position.
  const D3DXMATRIX expected = scaling * up * turn * down * moved;
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(holder->model()->world.m[i / 4][i % 4], expected.m[i / 4][i % 4]) << i;

  // The same placement again does not rebuild; a not-a-number pivot always does.
  D3DXMatrixIdentity(&holder->model()->world);
  holder->place(placement);
  // This element is the x translation. 0 shows that the identity written above survived; 1, as
  // checked at the end, shows a rebuild from the position.
  EXPECT_EQ(holder->model()->world.m[3][0], 0.0f);
  // Not a number is unequal even to itself, so a comparison with the last placement finds a change
  // each time.
  placement.pivot = std::numeric_limits<float>::quiet_NaN();
  holder->place(placement);
  D3DXMatrixIdentity(&holder->model()->world);
  holder->place(placement);
  EXPECT_EQ(holder->model()->world.m[3][0], 1.0f);
}

// Goes through both place and update, since either could carry the bad angle into the matrix.
TEST_F(SampleModelHolder, FacingThatIsNotANumberLeavesTheWorldMatrixANumber) {
  auto holder = figure();
  holder->facing_angle = std::nanf("");
  velkor::puppet::placement_t placement;
  placement.size = {1.0f, 1.0f};
  holder->place(placement);
  holder->update(1.0 / 60.0);
  EXPECT_EQ(holder->direction(), 0.0f);
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(holder->model()->world.m[i / 4][i % 4])) << i;
}

TEST_F(SampleModelHolder, RenderMarksThePassDrawingOnlyWhenVisible) {
  auto holder = figure();
  const velkor::puppet::render_pass_t pass{nullptr, 1, 0, 0};
  holder->render(pass, 1, plain_params_t{});
  EXPECT_NE(holder->model()->flags & CModel::kFlagPassDrawn, 0);
  // Starts with the flag set by the call before, so this checks that an invisible render clears it
  // and does not merely leave it unset.
  holder->render(pass, 0, plain_params_t{});
  EXPECT_EQ(holder->model()->flags & CModel::kFlagPassDrawn, 0);
}

TEST_F(SampleModelHolder, HoldersOfOneObjectRewriteItsAlphaOnlyWhenTheOpacityChanges) {
  auto first = figure();
  // A second model around the same object, so that two holders write to the same meshes. The extra
  // reference is for the second model, which points at the object as well.
  CModel* shared = new CModel();
  shared->object = first->model()->object;
  shared->object->AddRef();
  model_t second(shared, 0, true);
  auto* mesh = static_cast<D3DMesh*>(shared->object->rootFrame->pMeshContainer);
  ASSERT_NE(mesh, nullptr);
  const auto place_with = [](model_t& holder, std::uint32_t alpha) {
    velkor::puppet::placement_t placement;
    // The opacity travels in the top byte of the colour.
    placement.colour = alpha << 24;
    holder.place(placement);
  };
  // Differs from both opacities used here, so finding it again in the mesh means that nobody wrote
  // to it.
  constexpr std::uint32_t kUntouched = 7;
  place_with(*first, 100);
  place_with(second, 200);
  // Neither holder's own opacity changes between the rounds, yet each must write again because the
  // other has written since. A memory of the last value kept per holder would fail in the second
  // round.
  for (int round = 0; round < 2; ++round) {
    mesh->alpha = kUntouched;
    first->apply_opacity(first->model());
    EXPECT_EQ(mesh->alpha, 100u) << round;
    mesh->alpha = kUntouched;
    second.apply_opacity(shared);
    EXPECT_EQ(mesh->alpha, 200u) << round;
  }
  // The object last received 200 from the second holder. With both holders now at 200, neither has
  // anything to write.
  place_with(*first, 200);
  mesh->alpha = kUntouched;
  first->apply_opacity(first->model());
  second.apply_opacity(shared);
  EXPECT_EQ(mesh->alpha, kUntouched);
}
