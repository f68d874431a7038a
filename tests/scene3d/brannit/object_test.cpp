// Scene objects: transforms and directions, the object list and its lookups, and the camera
// object's orbit and its exchange with the field camera.
#include <gtest/gtest.h>

#include <cmath>

#include "model/field_setting.h"
#include "scene3d/brannit/camera_object.h"
#include "scene3d/brannit/object.h"

namespace {

using brannit::CObject;
using brannit::float3;

// Exercises plain and camera objects by calling their setters and reading their public fields,
// with neither a device nor files. The camera cases go both ways: Update pushes the object's view
// into the global field setting, while RestoreState and SyncFromFieldCamera bring field values
// into the object. As the field setting and the object list are global, the fixture saves the one
// and clears the other around every test.
constexpr float kPi = 3.14159265f;

// Keeps a copy of the global field setting, so a test may overwrite the camera and its speeds
// freely.
class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = GlobalFieldSetting(); }
  void TearDown() override {
    brannit::ObjectList().clear();
    GlobalFieldSetting() = saved_;
  }
  SFieldSetting saved_;
};

TEST_F(ObjectTest, FreshObjectHasItsDefaults) {
  CObject object;
  EXPECT_EQ(object.flags, 3);
  EXPECT_EQ(object.desc.scale, 1.0f);
  EXPECT_EQ(object.scale.z, 1.0f);
  EXPECT_EQ(object.color.w, 1.0f);
  EXPECT_EQ(object.speed, 1.0);
  const float3 bounds = object.GetBounds();
  EXPECT_EQ(bounds.x, 0.0f);
  EXPECT_EQ(bounds.y, 0.0f);
  object.desc.scale = 2.0f;
  object.desc.radius = 3.0f;
  object.desc.height = 4.0f;
  object.desc.height_offset = 1.0f;
  // Radius and height are scaled, the height offset is added as it is: 3 * 2 = 6 and 4 * 2 + 1 =
  // 9.
  EXPECT_EQ(object.GetBounds().x, 6.0f);
  EXPECT_EQ(object.GetBounds().y, 9.0f);
}

TEST_F(ObjectTest, RotationTakesYawFirstAndYawKeepsPitchAndRoll) {
  CObject object;
  // The arguments come as yaw, pitch, roll but are stored as y, x, z, so 0.1 ends up in
  // rotation.y.
  object.SetRotation(0.1f, 0.2f, 0.3f);
  EXPECT_EQ(object.rotation.x, 0.2f);
  EXPECT_EQ(object.rotation.y, 0.1f);
  EXPECT_EQ(object.rotation.z, 0.3f);
  object.SetYaw(1.5f);
  EXPECT_EQ(object.rotation.x, 0.2f);
  EXPECT_EQ(object.rotation.y, 1.5f);
  EXPECT_EQ(object.rotation.z, 0.3f);
}

TEST_F(ObjectTest, DirectionsMapToYawsAndBack) {
  struct Case {
    int set;
    float yaw;
  };
  // Directions are eighths of a turn and wrap at 8 both ways: 9 counts as 1, or pi/4, while -1 and
  // -9 both count as 7.
  const Case cases[] = {{0, 0.0f}, {4, kPi}, {2, kPi / 2}, {9, kPi / 4}, {-1, 7 * kPi / 4}, {-8, 0.0f}, {-9, 7 * kPi / 4}};
  for (const Case& c : cases) {
    CObject object;
    object.SetDirection(c.set);
    EXPECT_FLOAT_EQ(object.GetYaw(), c.yaw) << c.set;
  }
  struct Read {
    float yaw;
    int direction;
  };
  // Each direction covers pi/8 (about 0.393) to either side of its yaw, so 0.3 is still 0 and 0.45
  // is 1. The lower edge -pi/8 belongs to 0, and 7 pi wraps to pi, direction 4.
  const Read reads[] = {{-kPi / 8, 0}, {kPi / 2, 2}, {kPi, 4}, {0.3f, 0}, {0.45f, 1}, {-kPi / 2, 6}, {7 * kPi, 4}};
  for (const Read& r : reads) {
    EXPECT_EQ(brannit::DirectionFromYaw(r.yaw), r.direction) << r.yaw;
  }
  // Converting NaN to an integer is undefined in C++, so it needs a fixed answer of its own.
  EXPECT_EQ(brannit::DirectionFromYaw(std::nanf("")), 0);
  // Results lie from 0 up to the period given: -90 + 360 = 270, and 725 - 720 = 5.
  EXPECT_FLOAT_EQ(brannit::WrapAngle(-90.0f, 360.0f), 270.0f);
  EXPECT_FLOAT_EQ(brannit::WrapAngle(725.0f, 360.0f), 5.0f);
  EXPECT_EQ(brannit::WrapAngle(-720.0f, 360.0f), 0.0f);
}

TEST_F(ObjectTest, ListLookupsReturnTheFirstMatchAndCreatorsListOnlyWhatTheyMake) {
  auto camera = brannit::CreateCamera();
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->desc.kind, brannit::kCameraObject);
  EXPECT_EQ(camera->desc.scale, 1.0f);
  auto second = brannit::CreateCamera();
  // Both cameras get the same id on purpose; the one listed first has to be found.
  camera->id = -20;
  second->id = -20;
  EXPECT_EQ(brannit::FindObjectById(-20), camera);
  EXPECT_EQ(brannit::FindObjectById(-1), nullptr);
  // A lookup by raw pointer hands back the owning shared pointer, but only for listed objects, so
  // the local one below gives null.
  EXPECT_EQ(brannit::FindObject(second.get()), second);
  CObject stray;
  EXPECT_EQ(brannit::FindObject(&stray), nullptr);
  // These kinds cannot be made by name; the call returns null and leaves the list at the two
  // cameras.
  for (int kind : {static_cast<int>(brannit::kFieldObject), static_cast<int>(brannit::kCameraObject), 0}) {
    EXPECT_EQ(brannit::CreateObject(kind, "anything"), nullptr) << kind;
  }
  EXPECT_EQ(brannit::ObjectList().size(), 2u);
  // A sprite that cannot be loaded is not listed.
  EXPECT_EQ(brannit::CreateObject(brannit::kSpriteObject, "no such sprite"), nullptr);
  EXPECT_EQ(brannit::ObjectList().size(), 2u);
}

TEST_F(ObjectTest, CameraTargetGrowsTheListToOneEntry) {
  brannit::CCameraObj camera;
  // With no target set the getter answers 0 rather than reading an empty list.
  EXPECT_EQ(camera.GetTarget(), 0);
  camera.SetTarget(-10);
  EXPECT_EQ(camera.GetTarget(), -10);
  EXPECT_EQ(camera.targets.size(), 1u);
}

TEST_F(ObjectTest, CameraEyeGivesDistanceYawAndPitchAndComesBack) {
  brannit::CCameraObj camera;
  // Distinct x and y scales let the checks below show that SetEye leaves them alone.
  camera.SetScale(5.0f, 6.0f, 1.0f);
  camera.SetLookAt(1.0f, 2.0f, 3.0f);
  camera.SetEye(1.0f, 2.0f, -7.0f);  // 10 units in front along -z
  EXPECT_FLOAT_EQ(*camera.GetDistance(), 10.0f);
  EXPECT_FLOAT_EQ(camera.rotation.x, 0.0f);
  EXPECT_FLOAT_EQ(camera.rotation.y, 0.0f);
  EXPECT_EQ(camera.scale.x, 5.0f);
  EXPECT_EQ(camera.scale.y, 6.0f);
  const float3* eye = camera.GetEye();
  EXPECT_NEAR(eye->x, 1.0f, 1e-5f);
  EXPECT_NEAR(eye->z, -7.0f, 1e-5f);

  camera.SetPosition(float3{11.0f, 12.0f, 3.0f});  // up and to the right
  // The eye is now (10, 10, 0) away from the look-at point: straight to the side gives a yaw of
  // -pi/2, and equal rise and run give a pitch of pi/4.
  EXPECT_NEAR(camera.rotation.y, -kPi / 2, 1e-5f);
  EXPECT_NEAR(camera.rotation.x, kPi / 4, 1e-5f);
  const float3* back = camera.GetPosition();
  EXPECT_NEAR(back->x, 11.0f, 1e-4f);
  EXPECT_NEAR(back->y, 12.0f, 1e-4f);

  // On the look-at point the direction stays.
  const float yaw = camera.rotation.y;
  // With eye and look-at point equal there is no direction to derive, so the distance becomes 0
  // and the old angles must survive without NaN.
  camera.SetEye(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(*camera.GetDistance(), 0.0f);
  EXPECT_EQ(camera.rotation.y, yaw);
  EXPECT_FALSE(std::isnan(camera.rotation.x));
}

TEST_F(ObjectTest, CameraUpdateDrivesTheFieldCameraWithItsLags) {
  auto camera = std::static_pointer_cast<brannit::CCameraObj>(brannit::CreateCamera());
  SFieldSetting& field = GlobalFieldSetting();
  field.camera = velkor::graphic::raw_camera_t{0, 0, 0, 0, 0, 50};
  camera->SetLookAt(10.0f, 20.0f, 30.0f);
  camera->SetLookOffset(0.0f, 5.0f, 0.0f);
  camera->SetRotation(1.0f, 0.5f, 0.0f);
  camera->SetDistance(100.0f);
  camera->SetFollowLag(9.0f, 1.0f, 1.0f, 4.0f);
  // Speed 2 doubles the step of 1/120 s to 1/60 s.
  camera->SetSpeed(2.0);
  camera->Update(1.0 / 120);  // one frame unit of camera time
  // Lag 9 covers a tenth of the way, 0 to 1 of 10 and 0 to 2.5 of 20 + 5; lag 4 covers a fifth, 50
  // to 60 of 100. Yaw and pitch, with lag 1, arrive at once.
  EXPECT_FLOAT_EQ(field.camera.targetX, 1.0f);
  EXPECT_FLOAT_EQ(field.camera.targetY, 2.5f);
  EXPECT_EQ(field.camera.yaw, 1.0f);
  EXPECT_EQ(field.camera.pitch, 0.5f);
  EXPECT_FLOAT_EQ(field.camera.distance, 60.0f);
  EXPECT_EQ(field.camera_speed.targetZ, 9.0f);
  EXPECT_EQ(field.camera_speed.distance, 4.0f);

  // With its flags cleared the camera no longer writes to the field, even over a whole second.
  camera->flags = 0;
  camera->Update(1.0);
  EXPECT_FLOAT_EQ(field.camera.targetX, 1.0f);
}

TEST_F(ObjectTest, CameraRestoreAfterSaveTakesTheFieldCameraWithTheXLagForPosition) {
  SFieldSetting& field = GlobalFieldSetting();
  field.camera = velkor::graphic::raw_camera_t{1, 2, 3, 0.4f, 0.6f, 70};
  field.camera_speed = velkor::graphic::raw_camera_t{2, 3, 4, 5, 6, 7};
  brannit::CCameraObj camera;
  camera.SaveState();
  // Clearing the live camera after the save proves that the restored values come from the saved
  // copy.
  field.camera = velkor::graphic::raw_camera_t{};
  camera.RestoreState();
  EXPECT_EQ(camera.center.y, 2.0f);
  EXPECT_EQ(camera.rotation.y, 0.4f);
  EXPECT_EQ(camera.rotation.x, 0.6f);
  EXPECT_EQ(camera.rotation.z, 0.0f);
  EXPECT_EQ(*camera.GetDistance(), 70.0f);
  // color holds the follow lags here: x takes the target's x speed 2 for the whole position, y the
  // yaw speed 5 and w the distance speed 7.
  EXPECT_EQ(camera.color.x, 2.0f);
  EXPECT_EQ(camera.color.y, 5.0f);
  EXPECT_EQ(camera.color.w, 7.0f);

  field.camera = velkor::graphic::raw_camera_t{9, 8, 7, 0.1f, 0.2f, 30};
  // Unlike RestoreState, this reads the field camera as it is now, without a save before it.
  camera.SyncFromFieldCamera();
  EXPECT_EQ(camera.center.x, 9.0f);
  EXPECT_EQ(*camera.GetDistance(), 30.0f);
}

}  // namespace
