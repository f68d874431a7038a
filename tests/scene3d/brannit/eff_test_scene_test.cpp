// The effect test scene on the sample field: what Create builds with and without a walk
// collision, the error line for a character that is neither sprite nor model, field parts, the
// camera following the figure, objects dropped when discarded, and what the scene's end clears.
#include <gtest/gtest.h>

#include "effect/effect_list.h"
#include "model/collision/collision_mesh.h"
#include "model/field_setting.h"
#include "scene3d/brannit/camera_object.h"
#include "scene3d/brannit/field_object.h"
#include "scene3d/brannit/model_object.h"
#include "tests/effect/recording_effect.h"
#include "tests/scene3d/brannit/eff_test_fixture.h"

namespace {

using eff_test_support::kSampleFigure;

class EffTestCreate : public eff_test_support::EffTestScene {};

TEST_F(EffTestCreate, TheSampleFieldStandsTheFigureOnItsWalkCollisionWithTheCameraOnIt) {
  // Stderr is captured here to keep the load's messages out of the test output; the text is
  // dropped.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(MakeScene("SMP01", kSampleFigure));
  testing::internal::GetCapturedStderr();
  brannit::CEffTest& scene = Scene();
  ASSERT_NE(scene.collision, nullptr);
  EXPECT_EQ(scene.walker.radius, 0.1f);
  EXPECT_EQ(scene.walker.height, 4.0f);
  EXPECT_GE(scene.walker.face, 0) << "the walker stands on a floor face";
  EXPECT_EQ(scene.ready, 1);

  const auto figure = std::dynamic_pointer_cast<brannit::CModelObj>(Figure());
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->id, brannit::kEffTestCharacterId);
  EXPECT_EQ(figure->desc.kind, brannit::kModelObject);
  // Zero directions goes with the model kind checked above.
  EXPECT_EQ(figure->desc.directions, 0);
  EXPECT_EQ(figure->desc.radius, 1.0f);
  EXPECT_EQ(figure->desc.height, 8.0f);
  EXPECT_EQ(figure->current_animation, "STAND");
  const brannit::float3 at = FigureAt();
  EXPECT_EQ(at.x, scene.walker.position.x);
  EXPECT_EQ(at.y, scene.walker.position.y);
  EXPECT_EQ(at.z, scene.walker.position.z);
  // The sample floor lies at height 0 here, so a figure left unplaced would pass this line alone;
  // the walker's face index is what shows that a floor was found.
  EXPECT_EQ(at.y, 0.0f);

  const auto field = scene.field.lock();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->id, brannit::kEffTestFieldId);
  EXPECT_EQ(brannit::FindObjectById(brannit::kEffTestFieldId), field);
  const auto camera = scene.camera.lock();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->id, brannit::kEffTestCameraId);
  EXPECT_EQ(camera->GetTarget(), brannit::kEffTestCharacterId);

  // The field camera looks at a point above the figure's feet, and the camera object holds it.
  const velkor::graphic::raw_camera_t& view = GlobalFieldSetting().camera;
  EXPECT_EQ(view.targetX, at.x);
  // The offset equals a third of the figure's height of 8: 8 / 3 = 2.6666667 above the feet.
  EXPECT_EQ(view.targetY, at.y + 2.6666667f);
  EXPECT_EQ(view.targetZ, at.z);
  EXPECT_EQ(camera->GetLookAt()->y, view.targetY);
  EXPECT_FLOAT_EQ(view.distance, 14.0f) << "the field's environment was read";
}

TEST_F(EffTestCreate, AFieldWithoutWalkCollisionLeavesTheFigureAtTheOrigin) {
  testing::internal::CaptureStderr();
  // This field loads, so Create still answers true; a null collision is a valid state and not a
  // failure.
  ASSERT_TRUE(MakeScene("SMP01_post", kSampleFigure));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Scene().collision, nullptr);
  const brannit::float3 at = FigureAt();
  EXPECT_EQ(at.x, 0.0f);
  EXPECT_EQ(at.y, 0.0f);
  EXPECT_EQ(at.z, 0.0f);
}

TEST_F(EffTestCreate, AMissingFieldOrCharacterIsLoggedAndAnswersFalse) {
  struct Case {
    const char* field;
    const char* character;
    bool figure;
    bool field_listed;
  };
  // The two cases mirror each other: with a bad character the field is still listed, and with a
  // bad field the figure still exists. Both give the same log line and the same false answer.
  for (const Case& c : {Case{"SMP01", "NOBODY", false, true}, Case{"NOFIELD", kSampleFigure, true, false}}) {
    SCOPED_TRACE(std::string(c.field) + " " + c.character);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(MakeScene(c.field, c.character));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("error: is not 3d-data. "), std::string::npos) << log;
    EXPECT_EQ(Figure() != nullptr, c.figure);
    EXPECT_EQ(brannit::FindObjectById(brannit::kEffTestFieldId) != nullptr, c.field_listed);
    EXPECT_NE(Scene().camera.lock(), nullptr) << "what was built stays";
    // MakeScene overwrites process_ on the next pass, and TearDown releases just the last one, so
    // each pass has to end its own scene. The empty list also keeps the first pass's field from
    // being found in the second.
    process_->Release();
    process_ = nullptr;
    EXPECT_TRUE(brannit::ObjectList().empty());
  }
}

TEST_F(EffTestCreate, FieldPartsAreAddedOnlyToALoadedField) {
  testing::internal::CaptureStderr();
  ASSERT_TRUE(MakeScene("SMP01", kSampleFigure));
  // The nine numbers are three triples; the failing call below uses zeros, ones and zeros as
  // neutral values, so its missing name is the reason it fails.
  EXPECT_TRUE(Scene().AddObject("SMP01_post", 4.3f, 0.0f, 2.6f, 1.0f, 2.0f, 1.0f, 0.0f, 0.785f, 0.0f));
  EXPECT_FALSE(Scene().AddObject("NOPART", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f));
  const auto field = Scene().field.lock();
  ASSERT_NE(field, nullptr);
  // The field's own map counts as a part, so one successful add gives 2; the refused NOPART left
  // nothing behind.
  EXPECT_EQ(field->parts.size(), 2u) << "the field and one part";

  process_->Release();
  process_ = nullptr;
  // Create fails here but the scene object remains, so AddObject can be asked for a part that
  // loaded a moment ago. It is refused because there is no field to hold it.
  EXPECT_FALSE(MakeScene("NOFIELD", kSampleFigure));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(Scene().AddObject("SMP01_post", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(EffTestCreate, TheCameraFollowsOnlyTheObjectItTargets) {
  testing::internal::CaptureStderr();
  ASSERT_TRUE(MakeScene("SMP01", kSampleFigure));
  testing::internal::GetCapturedStderr();
  velkor::graphic::raw_camera_t& view = GlobalFieldSetting().camera;
  // The figure is moved directly, without input, so the change in the view comes from the camera's
  // follow step inside Frame.
  Figure()->SetPosition(1.0f, 0.0f, 2.0f);
  Frame();
  EXPECT_EQ(view.targetX, 1.0f);
  EXPECT_EQ(view.targetZ, 2.0f);

  // No listed object has the id -99. The figure goes on to x = 3 while the look-at point stays at
  // the x = 1 of the previous frame.
  Scene().camera.lock()->SetTarget(-99);
  Figure()->SetPosition(3.0f, 0.0f, 3.0f);
  Frame();
  EXPECT_EQ(view.targetX, 1.0f) << "a target naming no object leaves the look-at point";
}

TEST_F(EffTestCreate, DiscardedObjectsLeaveTheListAndTheEndClearsObjectsEffectsAndCollision) {
  testing::internal::CaptureStderr();
  ASSERT_TRUE(MakeScene("SMP01", kSampleFigure));
  testing::internal::GetCapturedStderr();
  // The local pointer keeps the object alive after the list drops it, so its address cannot be
  // reused by another object and the search below stays meaningful.
  auto extra = std::make_shared<brannit::CObject>();
  extra->flags |= brannit::CObject::kDiscard;
  brannit::ObjectList().push_back(extra);
  Frame();
  EXPECT_EQ(brannit::FindObject(extra.get()), nullptr);

  effect_test::effect_log_t log;
  // The effect is made outside the scene, which shows that the scene's end clears the whole effect
  // list and not just effects it started. The log is declared first so that it outlives the
  // effect.
  effect_test::MakeEffect("left over", &log);
  ASSERT_EQ(efEffect::EffectSlotCount(), 1u);
  // A plain pointer adds no reference, so the scene's release can bring the current mesh to null.
  // It must not be followed after the release; it serves for the comparison before it.
  CollisionMesh* collision = Scene().collision;
  ASSERT_EQ(CurrentCollisionMesh(), collision);
  process_->Release();
  process_ = nullptr;
  EXPECT_TRUE(brannit::ObjectList().empty());
  EXPECT_EQ(efEffect::EffectSlotCount(), 0u);
  EXPECT_EQ(CurrentCollisionMesh(), nullptr) << "the scene held the only reference";
}

}  // namespace
