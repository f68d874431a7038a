#pragma once
// Collision meshes written from our own descriptions into a temporary program folder and loaded
// the way the game loads them. Floors are described as quads of two triangles.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/collision/collision_load.h"
#include "model/collision/walker.h"
#include "tests/support/temp_folder.h"

namespace collision_test {

struct ReleaseCollision {
  void operator()(CollisionMesh* mesh) const { mesh->Release(); }
};
using CollisionPtr = std::unique_ptr<CollisionMesh, ReleaseCollision>;

// "material NAME R G B A" lines and "quad X0 Z0 X1 Z1 Y MATERIAL" (level) or
// "ramp X0 Z0 X1 Z1 Y0 Y1 MATERIAL" (rising along x) lines, or plain "triangle" lines.
std::string CollisionDescription(const std::string& body);
std::string CollisionXFile(const std::string& body);

class CollisionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes mesh\<name>.x and loads it; null (with the test failed) when it does not load.
  CollisionPtr Load(const std::string& name, const std::string& body);
  SWalker Walker(float radius) const;

  test_support::TempFolder folder_;
};

}  // namespace collision_test
