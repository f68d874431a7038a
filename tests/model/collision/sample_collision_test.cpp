// The sample field's walk collision "SMP01wayB" from the built sample archive: it loads by its
// resource kind, a walker walks up its ramp onto the landing, and a jump onto its red square
// ends on the pit floor.
#include <gtest/gtest.h>

#include <string>

#include "model/collision/collision_load.h"
#include "model/collision/walker.h"
#include "tests/model/collision/collision_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace collision_test {
namespace {

// Replaces the base SetUp instead of extending it: the program's files come from the extracted
// archive, not from descriptions written by Load.
class SampleCollision : public CollisionTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    CollisionMesh* loaded = nullptr;
    testing::internal::CaptureStderr();
    const HRESULT result = Collision_Load(&loaded, GetResourcePathA(20, "SMP01wayB"));
    const std::string log = testing::internal::GetCapturedStderr();
    // Ownership is taken before the assertions, because a failing ASSERT returns at once and would
    // otherwise leave the mesh unreleased.
    mesh_.reset(loaded);
    ASSERT_EQ(result, S_OK) << log;
    EXPECT_EQ(log, "");
  }
  void TearDown() override {
    mesh_.reset();
    SetProgramFolder(L"");
  }

  CollisionPtr mesh_;
};

TEST_F(SampleCollision, AWalkerWalksUpTheRampOntoTheLanding) {
  SWalker walker = Walker(0.1f);
  ASSERT_GE(PlaceWalker(mesh_.get(), &walker, D3DXVECTOR3(3.5f, 0.0f, 1.0f)), 0);
  EXPECT_EQ(walker.position.y, 0.0f);
  for (int frame = 0; frame < 60; ++frame) {
    // No mesh is passed, yet the move still has to find the one loaded in SetUp.
    ASSERT_GE(MoveWalkerStepped(nullptr, &walker, D3DXVECTOR3(0.1f, 0.0f, 0.0f)), 0) << frame;
    const float x = walker.position.x;
    // The ramp climbs from 0 at x = 4 to 2 at x = 8, so x = 6 should give a height of 1.
    const float ground = x <= 4.0f ? 0.0f : (x >= 8.0f ? 2.0f : (x - 4.0f) / 2.0f);
    ASSERT_NEAR(walker.position.y, ground, 1e-4f) << x;
  }
  // 3.5 plus 60 moves of 0.1 is 9.5, so nothing held the walker back.
  EXPECT_NEAR(walker.position.x, 9.5f, 1e-3f);
  EXPECT_NEAR(walker.position.y, 2.0f, 1e-4f);
  EXPECT_EQ(walker.wallFace, -1);
}

TEST_F(SampleCollision, AJumpOntoTheRedSquareEndsOnThePitFloor) {
  SWalker walker = Walker(0.1f);
  ASSERT_GE(PlaceWalker(mesh_.get(), &walker, D3DXVECTOR3(2.2f, 0.0f, 2.5f)), 0);
  walker.flags |= kWalkerAirborne;
  walker.position.y = 1.0f;
  // At 0.1 down per frame, y = 0 is reached after 10 frames near x = 2.7 and the pit floor after
  // 30, well within the limit of 60.
  for (int frame = 0; frame < 60 && (walker.flags & kWalkerAirborne); ++frame)
    MoveWalkerStepped(nullptr, &walker, D3DXVECTOR3(0.05f, -0.1f, 0.0f));
  EXPECT_EQ(walker.flags & kWalkerAirborne, 0u);
  EXPECT_NEAR(walker.position.y, -2.0f, 1e-4f);
  EXPECT_GT(walker.position.x, 2.5f);
}

}  // namespace
}  // namespace collision_test
