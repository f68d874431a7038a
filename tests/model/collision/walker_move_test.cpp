// Walkers placed on and moved over collision meshes: stepping, walls and their corners, and
// falling through fall-through faces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/model/collision/collision_fixture.h"

namespace collision_test {
namespace {

constexpr const char* kMaterials = "material grey 0.5 0.5 0.5 1\nmaterial red 1 0 0 1\n";

void ExpectAt(const SWalker& walker, float x, float y, float z) {
  EXPECT_NEAR(walker.position.x, x, 1e-4f);
  EXPECT_NEAR(walker.position.y, y, 1e-4f);
  EXPECT_NEAR(walker.position.z, z, 1e-4f);
}

TEST(WalkerSteps, ADeltaIsCutIntoStepsOfNineTenthsOfTheRadiusAndTheRest) {
  // A radius of 0.625 gives steps of exactly 0.5625.
  const struct {
    float length;
    uint64_t fullSteps;
    float rest;
  } cases[] = {
      {0.5f, 0, 0.5f},           // shorter than a step: one move
      {0.5625f, 0, 0.5625f},     // exactly one step: still one move
      {1.40625f, 2, 0.28125f},   // two and a half steps
      {1.6875f, 3, 0.0f},        // exactly three steps and a move of length 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const SWalkerSteps plan = PlanWalkerSteps(0.625f, D3DXVECTOR3(0.0f, 0.0f, -c.length));
    EXPECT_EQ(plan.fullSteps, c.fullSteps);
    if (c.fullSteps) { EXPECT_EQ(plan.step.z, -0.5625f); }
    EXPECT_EQ(plan.rest.z, -c.rest);
    EXPECT_EQ(plan.rest.x, 0.0f);
  }
  // Without a radius nothing can be stepped: the whole delta is one move.
  const SWalkerSteps still = PlanWalkerSteps(0.0f, D3DXVECTOR3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(still.fullSteps, 0u);
  EXPECT_EQ(still.rest.x, 3.0f);
}

TEST_F(CollisionTest, SteppedMovesCrossAFloorAndStopOneRadiusBeforeItsEdge) {
  const CollisionPtr mesh = Load("floor", std::string(kMaterials) + "quad 0 0 4 4 1 0\nquad 4 0 8 4 1 0\n");
  ASSERT_TRUE(mesh);
  SWalker walker = Walker(0.25f);
  ASSERT_GE(PlaceWalker(mesh.get(), &walker, D3DXVECTOR3(1.0f, 3.0f, 2.0f)), 0);
  ExpectAt(walker, 1.0f, 1.0f, 2.0f);
  EXPECT_GE(MoveWalkerStepped(nullptr, &walker, D3DXVECTOR3(5.0f, 0.0f, 0.0f)), 0);
  ExpectAt(walker, 6.0f, 1.0f, 2.0f);
  EXPECT_EQ(walker.wallFace, -1);
  EXPECT_GE(MoveWalkerStepped(mesh.get(), &walker, D3DXVECTOR3(5.0f, 0.0f, 0.0f)), 0);
  ExpectAt(walker, 7.75f, 1.0f, 2.0f);
  EXPECT_GE(walker.wallFace, 0);
}

TEST_F(CollisionTest, AMoveIntoAWallSlidesAlongItOneRadiusInside) {
  const CollisionPtr mesh = Load("hall", std::string(kMaterials) + "quad 0 0 4 4 0 0\nquad 4 0 8 4 0 0\n");
  ASSERT_TRUE(mesh);
  const struct {
    D3DXVECTOR3 delta;
    D3DXVECTOR3 end;
  } cases[] = {
      {{1.0f, 0.0f, 1.0f}, {3.0f, 0.0f, 3.5f}},   // north-east into the north wall
      {{1.0f, 0.0f, -3.0f}, {3.0f, 0.0f, 0.5f}},  // south-east into the south wall
      {{0.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 3.5f}},   // straight into the north wall
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delta.z);
    SWalker walker = Walker(0.5f);
    ASSERT_GE(PlaceWalker(mesh.get(), &walker, D3DXVECTOR3(2.0f, 0.0f, 3.0f)), 0);
    EXPECT_GE(MoveWalker(mesh.get(), &walker, c.delta), 0);
    ExpectAt(walker, c.end.x, c.end.y, c.end.z);
    EXPECT_GE(walker.wallFace, 0);
    EXPECT_GE(walker.wallEdge, 0);
  }
}

TEST_F(CollisionTest, PlacingPushesAWalkerOffTheWallsAndOntoTheFloor) {
  const CollisionPtr mesh = Load("room", std::string(kMaterials) + "quad 0 0 4 4 0 0\n");
  ASSERT_TRUE(mesh);
  const struct {
    D3DXVECTOR3 asked;
    D3DXVECTOR3 placed;
  } cases[] = {
      {{2.0f, 0.5f, 2.0f}, {2.0f, 0.0f, 2.0f}},
      {{3.9f, 0.0f, 2.0f}, {3.5f, 0.0f, 2.0f}},
      {{3.9f, 0.0f, 0.1f}, {3.5f, 0.0f, 0.5f}},  // in a corner: off both walls
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked.x);
    SWalker walker = Walker(0.5f);
    ASSERT_GE(PlaceWalker(mesh.get(), &walker, c.asked), 0);
    ExpectAt(walker, c.placed.x, c.placed.y, c.placed.z);
  }
}

TEST_F(CollisionTest, AMoveIntoARoomCornerStopsWhereTheWallsMeetNudgedAlongTheFreeWall) {
  const CollisionPtr mesh = Load("corner", std::string(kMaterials) + "quad 0 0 4 4 0 0\n");
  ASSERT_TRUE(mesh);
  SWalker walker = Walker(0.5f);
  ASSERT_GE(PlaceWalker(mesh.get(), &walker, D3DXVECTOR3(3.0f, 0.0f, 2.0f)), 0);
  // Leaning into the east wall, it walks north into the north-east corner.
  walker.position.x = 3.6f;
  walker.position.z = 3.0f;
  EXPECT_GE(MoveWalker(mesh.get(), &walker, D3DXVECTOR3(0.0f, 0.0f, 1.0f)), 0);
  ExpectAt(walker, 3.5f - 0.17f, 0.0f, 3.5f);
  EXPECT_GE(walker.wallFace, 0);
}

TEST_F(CollisionTest, AWalkerSlidesRoundAPostAndAlongTheWallBehindIt) {
  std::string body = kMaterials;
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 3; ++z)
      if (x != 1 || z != 1)
        body += "quad " + std::to_string(x * 2) + " " + std::to_string(z * 2) + " " + std::to_string(x * 2 + 2) +
                " " + std::to_string(z * 2 + 2) + " 0 0\n";
  const CollisionPtr mesh = Load("posts", body);
  ASSERT_TRUE(mesh);
  SWalker walker = Walker(0.25f);
  ASSERT_GE(PlaceWalker(mesh.get(), &walker, D3DXVECTOR3(1.0f, 0.0f, 1.0f)), 0);
  // Walking along x = 1.9 passes the south-west post of the hole (2, 2) within the radius.
  walker.position = {1.9f, 0.0f, 1.0f};
  ASSERT_GE(PlaceWalker(mesh.get(), &walker, walker.position), 0);
  for (int i = 0; i < 20; ++i) MoveWalkerStepped(mesh.get(), &walker, D3DXVECTOR3(0.0f, 0.0f, 0.1f));
  EXPECT_GE(walker.face, 0);
  EXPECT_LE(walker.position.x, 1.75f + 1e-4f);  // kept off the hole's west wall
  EXPECT_GT(walker.position.z, 2.5f);
  for (int v = 0; v < 4; ++v) {
    const D3DXVECTOR3 post(v % 2 ? 4.0f : 2.0f, 0.0f, v / 2 ? 4.0f : 2.0f);
    const float dx = walker.position.x - post.x, dz = walker.position.z - post.z;
    EXPECT_GE(dx * dx + dz * dz, 0.25f * 0.25f - 1e-4f);
  }
}

TEST_F(CollisionTest, AnAirborneWalkerFallsThroughRedFacesOnlyAndLandsOnTheNextFloor) {
  const CollisionPtr mesh = Load("drop", std::string(kMaterials) +
                                             "quad 0 0 1 1 0 0\nquad 1 0 2 1 0 1\nquad 0 0 2 1 -3 0\n");
  ASSERT_TRUE(mesh);
  const struct {
    float x;
    float landsAt;
  } cases[] = {{0.5f, 0.0f}, {1.5f, -3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    SWalker walker = Walker(0.1f);
    ASSERT_GE(PlaceWalker(mesh.get(), &walker, D3DXVECTOR3(c.x, 0.0f, 0.5f)), 0);
    walker.flags |= kWalkerAirborne;
    for (int i = 0; i < 40 && (walker.flags & kWalkerAirborne); ++i)
      MoveWalker(mesh.get(), &walker, D3DXVECTOR3(0.0f, -0.2f, 0.0f));
    EXPECT_EQ(walker.flags & kWalkerAirborne, 0u);
    ExpectAt(walker, c.x, c.landsAt, 0.5f);
  }
}

TEST_F(CollisionTest, WalkersWithNoFloorToGoToStayAsTheyAre) {
  const CollisionPtr mesh = Load("small", std::string(kMaterials) + "quad 0 0 1 1 0 0\n");
  ASSERT_TRUE(mesh);
  SWalker lost = Walker(0.1f);
  lost.position = {5.0f, 0.0f, 5.0f};
  const SWalker before = lost;
  EXPECT_EQ(MoveWalker(mesh.get(), &lost, D3DXVECTOR3(0.1f, 0.0f, 0.0f)), -1);
  EXPECT_EQ(std::memcmp(&lost, &before, sizeof lost), 0);

  // A closed box has no walls to fall back on: an airborne walker beside it keeps its place.
  const CollisionPtr box = Load("box", std::string(kMaterials) + "box 0 0 0 1 1 1 0\n");
  ASSERT_TRUE(box);
  SWalker beside = Walker(0.1f);
  beside.face = 0;
  beside.position = {5.0f, 3.0f, 5.0f};
  beside.flags = kWalkerAirborne;
  const SWalker besideBefore = beside;
  EXPECT_EQ(MoveWalker(box.get(), &beside, D3DXVECTOR3(0.0f, -0.5f, 0.0f)), -1);
  EXPECT_EQ(std::memcmp(&beside, &besideBefore, sizeof beside), 0);

  // A standing wall is floor that no vertical line meets: a move on it ends on no face, in place.
  const CollisionPtr wall = Load("wall", std::string(kMaterials) + "triangle 0 0 0 0 1 0 1 0 0 0\n");
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->floorFacesByMaterial.at(0).size(), 1u);
  SWalker leaning = Walker(0.1f);
  leaning.face = 0;
  leaning.position = {0.5f, 0.2f, 0.0f};
  EXPECT_EQ(MoveWalker(wall.get(), &leaning, D3DXVECTOR3(0.1f, 0.0f, 0.0f)), -1);
  EXPECT_EQ(leaning.face, -1);
  ExpectAt(leaning, 0.5f, 0.2f, 0.0f);

  SWalker faceless = Walker(0.1f);
  faceless.position = {0.2f, 0.0f, 0.7f};
  EXPECT_GE(MoveWalker(mesh.get(), &faceless, D3DXVECTOR3(0.0f, 0.0f, 0.0f)), 0);
  EXPECT_EQ(faceless.position, mesh->faceCentres[static_cast<size_t>(faceless.face)]);
}

}  // namespace
}  // namespace collision_test
