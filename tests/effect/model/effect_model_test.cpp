// The effect model's updates: its lifetime, its tracks, colours and alphas written into the mesh
// only when they change, and the placement its world matrix gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "effect/effect_list.h"
#include "effect/effect_update.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/library_arms.h"
#include "effect/resources/billboard_view.h"
#include "effect/model/effect_model.h"
#include "tests/effect/model/mesh_device_test.h"

namespace {

using namespace efEffect;
using effect_test::MeshDeviceTest;
using ::testing::Each;
using ::testing::ElementsAre;

// Runs effect models through the shared update loop and inspects what changed. Tracks are assigned
// after construction, Step advances the clock, and the test then reads the model's fields or the
// vertex colours from the locked buffer. Filling the mesh with a marker colour beforehand makes an
// unwanted rewrite visible. The placement tests skip the loop and push points through
// ComputeWorld, whose camera-facing branch depends on a globally installed direction source.
constexpr uint32_t kMarker = 0x01020304;
constexpr float kPi = 3.14159265f;

class EffectModelTest : public MeshDeviceTest {
 protected:
  // A listed model of one column and two rows, with a known colour in every vertex.
  CEffectModel* MakeModel(const SEffectModelDesc& desc, double lifetime = 1.0) {
    auto* model = new CEffectModel(desc, 5, lifetime);
    // No slices still leaves one column, and two rows need three vertices, so Colours returns
    // three values from top to bottom.
    EXPECT_TRUE(model->model.CreateGrid(0, 2));
    EXPECT_TRUE(model->model.FillColor(kMarker));
    return model;
  }

  static void Step(double dt) { UpdateEffects(dt); }
};

D3DXVECTOR3 Transformed(const D3DXMATRIX& m, float x, float y, float z) {
  D3DXVECTOR3 v(x, y, z);
  // TransformCoord takes the point with w = 1, so the matrix's translation is included.
  D3DXVec3TransformCoord(&v, &v, &m);
  return v;
}

void ExpectNear(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

}  // namespace

TEST_F(EffectModelTest, ItIsListedAtTheEndOnOverlayLayersAndInAFreedSlotElsewhere) {
  auto* freed = new CEffectModel({}, 5, 1.0);
  auto* other = new CEffectModel({}, 5, 1.0);
  delete freed;
  auto* reused = new CEffectModel({}, 5, 1.0);
  auto* overlay = new CEffectModel({}, 1, 1.0);
  EXPECT_EQ(reused->listIndex, 0);
  EXPECT_EQ(other->listIndex, 1);
  // Slot 1 is now free, yet the model on layer 2 goes to slot 3. The overlay model above had no
  // free slot to pass over, so this is the case that proves appending.
  delete other;
  auto* appended = new CEffectModel({}, 2, 1.0);
  EXPECT_EQ(overlay->listIndex, 2);
  EXPECT_EQ(appended->listIndex, 3);
  EXPECT_EQ(reused->updateMask, kEffectBaseGroup);
  EXPECT_EQ(reused->drawMask, kEffectBaseGroup);
  EXPECT_EQ(reused->axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  EXPECT_TRUE(reused->depthTest);
  EXPECT_EQ(reused->addressMode, static_cast<uint32_t>(D3DTADDRESS_WRAP));
}

TEST_F(EffectModelTest, ItEndsWhenItsLifetimeIsOverUnlessTheFinishCallbackKeepsIt) {
  struct Case {
    double lifetime;
    bool with_callback;
    bool listed_after_first_update;
  };
  // A lifetime of 0 is already over at elapsed 0, so a step of 0 ends the model. A callback that
  // returns true keeps it listed.
  const Case cases[] = {{0.0, false, false}, {0.0, true, true}, {0.5, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lifetime << " " << c.with_callback);
    // Empties the list so that the new model takes slot 0, which is checked below.
    effect_test::ResetEffectEngine();
    int calls = 0;
    CEffectModel* model = MakeModel({}, c.lifetime);
    if (c.with_callback) {
      model->onFinish = [&calls](CEffectModel&) {
        ++calls;
        return true;
      };
    }
    Step(0.0);
    EXPECT_EQ(EffectSlot(0) != nullptr, c.listed_after_first_update);
    EXPECT_EQ(calls, c.with_callback ? 1 : 0);
  }
}

TEST_F(EffectModelTest, PlacementTracksRunFromTheStartValuesOverTheLifetime) {
  SEffectModelDesc desc;
  desc.position = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
  desc.angle = 1.0f;
  CEffectModel* model = MakeModel(desc, 2.0);
  model->positionTrack = {MotionLerp3, EaseLinear, {3.0f, 2.0f, -1.0f}, {}};
  model->angleTrack = {MotionRate1, EaseLinear, {0.5f}, {}};
  model->windowTrack = {MotionLerp4, EaseLinear, {0.5f, 0.5f, 1.5f, 1.0f}, {}};
  Step(0.0);
  // One second is half of the lifetime. Position x goes from 1 towards 3 and reaches 2, and z goes
  // from 3 towards -1 and reaches 1. The angle track is a rate, not a target: 1 + 0.5 per second x
  // 1 s = 1.5.
  Step(1.0);
  EXPECT_EQ(model->position, D3DXVECTOR3(2.0f, 2.0f, 1.0f));
  EXPECT_EQ(model->scale, D3DXVECTOR3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(model->angle, 1.5f);
  EXPECT_THAT(model->window, ElementsAre(0.25f, 0.25f, 1.25f, 1.0f));
  EXPECT_THAT(Colours(model->model), Each(kMarker));  // no colour track: the vertices untouched
}

TEST_F(EffectModelTest, ColourTracksRewriteTheRowsOnlyWhenThePackedColoursChange) {
  SEffectModelDesc desc;
  desc.colourA = 0xFFFF0000;
  desc.colourB = 0xFF0000FF;
  CEffectModel* model = MakeModel(desc, 2.0);
  model->colourATrack = {MotionLerp4, EaseLinear, {0.0f, 0.0f, 1.0f, 1.0f}, {}};
  Step(0.0);  // still the start colours: nothing written
  EXPECT_THAT(Colours(model->model), Each(kMarker));

  Step(1.0);  // A halfway to blue
  // The top row is half red and half blue, 127.5 rounded to 0x80. The middle row mixes that with
  // blue: red 0.25 gives 0x40 and blue 0.75 gives 0xBF.
  EXPECT_THAT(Colours(model->model), ElementsAre(0xFF800080, 0xFF4000BF, 0xFF0000FF));
  // The marker is put back so that the next step, which yields the same packed colours, would
  // reveal a needless write.
  model->model.FillColor(kMarker);
  Step(0.0);
  EXPECT_THAT(Colours(model->model), Each(kMarker));

  // Stops just short of the 2 s lifetime: a full second would end the model, while the tiny
  // remainder vanishes when the colour is packed.
  Step(1.0 - 1e-9);  // both ends blue: one colour for every vertex
  EXPECT_THAT(Colours(model->model), Each(0xFF0000FFu));
  EXPECT_EQ(model->model.colour, 0xFF0000FFu);
  EXPECT_EQ(model->colourA, 0xFF0000FFu);
}

TEST_F(EffectModelTest, TheAlphaTrackScalesEachStartAlphaAndLeavesTheColoursAlone) {
  SEffectModelDesc desc;
  desc.colourA = 0xFF102030;
  desc.colourB = 0x80102030;
  CEffectModel* model = MakeModel(desc, 2.0);
  model->alphaTrack = {MotionLerp1, EaseLinear, {0.5f}, {}};
  Step(0.0);
  Step(1.0);  // factor 0.75: alphas trunc(191.25) and trunc(96)
  // The middle alpha starts from 191 and adds half of the difference to 96: -47.5 is cut to -47,
  // giving 144 or 0x90. The vertices keep the marker's red, green and blue, because an alpha track
  // writes the alpha byte alone.
  EXPECT_THAT(Colours(model->model), ElementsAre(0xBF020304, 0x90020304, 0x60020304));
  // The model's own colours take the scaled alpha too but keep 0x102030, which never reaches the
  // vertices here.
  EXPECT_EQ(model->colourA, 0xBF102030u);
  EXPECT_EQ(model->colourB, 0x60102030u);

  model->model.FillColor(kMarker);
  Step(0.0);
  EXPECT_THAT(Colours(model->model), Each(kMarker));

  model->alphaTrack = {MotionLerp1, EaseLinear, {0.0f}, {}};
  Step(1.0 - 1e-9);  // both near 0: one alpha everywhere
  EXPECT_THAT(Colours(model->model), Each(0x00020304u));
}

// The program's effect set-up hands camera-facing models the camera the billboards are drawn
// with; without it world end's ring would lie flat whatever the camera does.
TEST_F(EffectModelTest, TheLibrarySetUpTurnsCameraFacingModelsWithTheBillboardCamera) {
  CEffectArmTable arms;
  // Registration also installs the camera direction source, which the fixture's SetUp had cleared.
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  GetBillboardView().direction = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
  SEffectModelDesc desc;
  desc.scale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  CEffectModel model(desc, 5, 1.0);
  model.axis = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  model.faceCamera = true;
  // The model's up is turned against the viewing direction: a camera looking along +x sends it to
  // -x, doubled by the scale.
  ExpectNear(Transformed(model.ComputeWorld(), 0.0f, 1.0f, 0.0f), -2.0f, 0.0f, 0.0f);
}

TEST_F(EffectModelTest, TheWorldScalesThenTurnsThenMoves) {
  struct Case {
    const char* name;
    D3DXVECTOR3 axis;
    float angle;
    bool up_aligned;
    bool face_camera;
    D3DXVECTOR3 up_goes_to;   // where (0, 1, 0) of the model ends up, before the move
    D3DXVECTOR3 x_goes_to;    // and (1, 0, 0)
  };
  // The third case shows the order: the spin about the model's own up first takes x to -z, and
  // tilting up onto +x then leaves -z in place. In the fourth, up and axis coincide, so there is
  // nothing to tilt and just the half turn remains, taking x to -x.
  const Case cases[] = {
      {"about the axis", {0.0f, 0.0f, 1.0f}, kPi / 2, false, false, {-2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}},
      {"up onto the axis", {1.0f, 0.0f, 0.0f}, 0.0f, true, false, {2.0f, 0.0f, 0.0f}, {0.0f, -2.0f, 0.0f}},
      {"spun, then up onto the axis", {1.0f, 0.0f, 0.0f}, kPi / 2, true, false, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -2.0f}},
      {"up already on the axis", {0.0f, 1.0f, 0.0f}, kPi, true, false, {0.0f, 2.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}},
      {"facing the camera", {0.0f, 1.0f, 0.0f}, 0.0f, false, true, {0.0f, 0.0f, -2.0f}, {2.0f, 0.0f, 0.0f}},
  };
  // The source is global and outlives the test body; the fixture's TearDown removes it.
  set_billboard_camera_direction_source([] { return D3DXVECTOR3(0.0f, 0.0f, 1.0f); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SEffectModelDesc desc;
    desc.position = D3DXVECTOR3(5.0f, 6.0f, 7.0f);
    desc.scale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
    desc.angle = c.angle;
    CEffectModel model(desc, 5, 1.0);
    model.axis = c.axis;
    model.upAligned = c.up_aligned;
    model.faceCamera = c.face_camera;
    const D3DXMATRIX world = model.ComputeWorld();
    // Subtracting the position leaves scale and turn. Had the move come before the scale, (5, 6,
    // 7) would have been doubled and the remainder would be off by that amount.
    ExpectNear(Transformed(world, 0.0f, 1.0f, 0.0f) - desc.position, c.up_goes_to.x, c.up_goes_to.y,
               c.up_goes_to.z);
    ExpectNear(Transformed(world, 1.0f, 0.0f, 0.0f) - desc.position, c.x_goes_to.x, c.x_goes_to.y,
               c.x_goes_to.z);
  }
}
