// Shattered faces as triangle billboards: every face a live triangle in the given layer's batcher
// with the face's corners, the effect texture of the given name and the flight the mesh gave it,
// flying and spinning until its life ends; nothing made, nothing kept, where the batcher refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/shatter_triangles.h"
#include "effect/billboard/triangle.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/resources/effect_texture.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/model/mesh_device_test.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/random/random_engine.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::RunFrames;

// Has to lie from 0 to kBillboardLayerCount - 1, because the batcher refuses other layers and no
// triangles would be made.
constexpr int kLayer = 6;

// What the mesh gave for one shard. The shard is known when the triangle is made; the flight stays
// value-initialized until the mesh calls the setter.
struct handed_t {
  SShatterShard shard;
  SShatterFlight flight;
};

class ShatterTriangles : public effect_test::MeshDeviceTest {
 protected:
  void SetUp() override {
    MeshDeviceTest::SetUp();
    // A fatal failure here leaves SetUp, and googletest then skips the test body but still runs
    // TearDown.
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    // A fixed seed before each test, so what is drawn from the global engine does not depend on
    // the tests that ran earlier.
    velkor::seed_global_random_engine({0xAC914E6E, 0xA0041090, 0x52424040, 0xA6C4C888});
  }
  void TearDown() override {
    MeshDeviceTest::TearDown();
    // folder_ is a member and outlives TearDown, so the program folder is changed before the
    // temporary folder object goes.
    SetProgramFolder(L"");
  }

  // A square of side 3 in the xy plane: faces (0, 1, 2) and (1, 3, 2).
  void BuildSquare(C3DModel& model) {
    // An assertion in a helper leaves only the helper, so callers wrap BuildSquare in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(model.CreateGrid(1, 1));
    // Each row is position, colour and texture coordinates. Every vertex has its own colour, so a
    // corner taken from the wrong vertex is noticed.
    WriteVertices(model, {{0.0f, 0.0f, 0.0f, 0xFF000001, 0.0f, 0.0f},
                          {3.0f, 0.0f, 0.0f, 0xFF000002, 1.0f, 0.0f},
                          {0.0f, 3.0f, 0.0f, 0xFF000003, 0.0f, 1.0f},
                          {3.0f, 3.0f, 0.0f, 0xFF000004, 1.0f, 1.0f}});
  }

  // The triangle maker, keeping what the mesh handed it for every shard it made.
  void InstallWatchedMaker() {
    // Has to be called before Shatter. The maker and the setters it returns hold a pointer to the
    // fixture and may run only while it lives.
    set_shatter_shard_maker([this](const SShatterShard& shard) -> shatter_flight_setter_t {
      shatter_flight_setter_t fly = MakeShatterTriangle(shard);
      // A refused shard is passed on as an empty setter and not recorded, so handed_ has one entry
      // for each triangle made.
      if (!fly) return {};
      // The setter keeps an index and not a reference, because a later push_back can move the
      // entries.
      const size_t n = handed_.size();
      handed_.push_back({shard, {}});
      return [this, n, fly](const SShatterFlight& flight) {
        handed_[n].flight = flight;
        fly(flight);
      };
    });
  }

  test_support::TempFolder folder_;
  // In the order of making. The tests compare entry i with triangle i, so they count on the census
  // listing the triangles in that order.
  std::vector<handed_t> handed_;
};

// For computed positions, where rounding rules out an exact comparison; values that are merely
// copied are compared with EXPECT_EQ.
void ExpectVector(const D3DXVECTOR3& v, const D3DXVECTOR3& expected) {
  EXPECT_NEAR(v.x, expected.x, 1e-5f);
  EXPECT_NEAR(v.y, expected.y, 1e-5f);
  EXPECT_NEAR(v.z, expected.z, 1e-5f);
}

TEST_F(ShatterTriangles, EveryFaceBecomesALiveTriangleWithItsCornersTextureAndFlight) {
  C3DModel model;
  ASSERT_NO_FATAL_FAILURE(BuildSquare(model));
  InstallWatchedMaker();
  model.Shatter("ice_00", kLayer, nullptr, nullptr, 2.0, 4.0f);

  // No frame has run yet, so these are the triangles as they were made: position still at the
  // centre, alpha 1 and rotation 0.
  const std::vector<CTriangle*> triangles = Billboards<CTriangle>(kLayer);
  ASSERT_EQ(triangles.size(), 2u);
  ASSERT_EQ(handed_.size(), 2u);
  D3DTexture* ice = nullptr;
  // Loading the same name again is expected to give the same object, so comparing pointers is
  // enough. The reference taken here is given back after the loop.
  ASSERT_TRUE(LoadEffectTexture(&ice, "ice_00"));
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const CTriangle& t = *triangles[i];
    const SShatterShard& s = handed_[i].shard;
    const SShatterFlight& f = handed_[i].flight;
    EXPECT_EQ(t.layer, kLayer);
    EXPECT_EQ(t.life, s.lifetime);
    EXPECT_EQ(t.desc.position, s.centre);
    EXPECT_EQ(t.position, s.centre);
    EXPECT_EQ(t.desc.width, 1.0f);
    EXPECT_EQ(t.desc.height, 1.0f);
    EXPECT_EQ(t.desc.color, 0xFFFFFFFFu);
    EXPECT_EQ(t.alpha, 1.0f);
    EXPECT_EQ(t.rotation, 0.0f);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.uv[k], s.window[k]) << k;
    EXPECT_EQ(t.texture, ice);
    EXPECT_EQ(t.axis, s.spinAxis);
    EXPECT_FALSE(t.alignToAxis);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(t.corners[k], s.corners[k]) << k;
      EXPECT_EQ(t.cornerUV[k][0], s.texcoords[k].x) << k;
      EXPECT_EQ(t.cornerUV[k][1], s.texcoords[k].y) << k;
      EXPECT_EQ(t.cornerColor[k], s.cornerColours[k]) << k;
    }
    EXPECT_EQ(t.positionTrack.callback, &MotionRate3);
    // The easing shapes the motion: the flight goes by the square root of the time, fast at first,
    // while the spin below is linear.
    EXPECT_EQ(t.positionTrack.parameter, &EaseSqrt);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.positionTrack.a[k], f.position.p[k]) << k;
    EXPECT_EQ(t.rotationTrack.callback, &MotionRate1);
    EXPECT_EQ(t.rotationTrack.parameter, &EaseLinear);
    EXPECT_EQ(t.rotationTrack.a[0], f.spin.p[0]);
    EXPECT_EQ(t.alphaTrack.callback, &MotionEnvelope1);
    EXPECT_EQ(t.alphaTrack.parameter, &EaseLinear);
    EXPECT_EQ(t.alphaTrack.a[0], 0.0f);
    EXPECT_EQ(t.alphaTrack.b[0], 0.7f);
    // Default tracks leave their values alone, so unit size and white hold for the whole flight.
    EXPECT_TRUE(t.sizeTrack.IsDefault());
    EXPECT_TRUE(t.colorTrack.IsDefault());
  }
  ReleaseEffectTexture(&ice);
  // The faces' own corners, around their centres (1, 1) and (2, 2).
  ExpectVector(triangles[0]->position, D3DXVECTOR3(1.0f, 1.0f, 0.0f));
  // Face (0, 1, 2) has the corners (0, 0), (3, 0) and (0, 3), whose mean is (1, 1). Corners are
  // stored relative to it, so vertex 1 becomes (3, 0) - (1, 1) = (2, -1). A side of 3 keeps these
  // numbers whole.
  ExpectVector(triangles[0]->corners[1], D3DXVECTOR3(2.0f, -1.0f, 0.0f));
  ExpectVector(triangles[1]->position, D3DXVECTOR3(2.0f, 2.0f, 0.0f));
  ExpectVector(triangles[1]->corners[1], D3DXVECTOR3(1.0f, 1.0f, 0.0f));
  // Corner 1 of the second face is vertex 3, which fixes the order (1, 3, 2).
  EXPECT_EQ(triangles[1]->cornerColor[1], 0xFF000004u);
  EXPECT_EQ(triangles[1]->cornerUV[1][0], 1.0f);
  EXPECT_EQ(triangles[1]->cornerUV[1][1], 1.0f);
}

TEST_F(ShatterTriangles, TrianglesFlySpinAndEndWithTheirLives) {
  C3DModel model;
  ASSERT_NO_FATAL_FAILURE(BuildSquare(model));
  InstallWatchedMaker();
  model.Shatter("ice_00", kLayer, nullptr, nullptr, 2.0, 4.0f);
  // A frame of no time and one of 0.25 add up to the elapsed time that the loop asserts before it
  // relies on it.
  RunFrames(1, 0.0);
  RunFrames(1, 0.25);

  const std::vector<CTriangle*> triangles = Billboards<CTriangle>(kLayer);
  ASSERT_EQ(triangles.size(), 2u);
  ASSERT_EQ(handed_.size(), 2u);
  double longest = 0.0;
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const CTriangle& t = *triangles[i];
    const SShatterFlight& f = handed_[i].flight;
    ASSERT_DOUBLE_EQ(t.elapsed, 0.25);
    // Out along the face's velocity by the square root of the time, turned at the spin rate.
    const D3DXVECTOR3 velocity(f.position.p[0], f.position.p[1], f.position.p[2]);
    // The square root of 0.25 is 0.5, hence half the velocity. The spin is linear and takes the
    // full 0.25.
    ExpectVector(t.position, handed_[i].shard.centre + 0.5f * velocity);
    EXPECT_NEAR(t.rotation, 0.25f * f.spin.p[0], 1e-6f);
    // With no velocity the position check would also pass for a triangle that never moved.
    EXPECT_NE(D3DXVec3Length(&velocity), 0.0f);
    // Copied out now, because the triangles are gone after the next frame and their pointers must
    // not be used again.
    longest = std::max(longest, t.life);
  }
  // On top of the 0.25 already elapsed, the longest life takes every triangle past its end in one
  // step.
  RunFrames(1, longest);
  EXPECT_TRUE(Billboards<CTriangle>(kLayer).empty());
}

TEST_F(ShatterTriangles, ALayerTheBatcherRefusesMakesNothing) {
  // The nearest values outside the valid range, one at each end.
  for (const int layer : {-1, kBillboardLayerCount}) {
    SCOPED_TRACE(layer);
    C3DModel model;
    ASSERT_NO_FATAL_FAILURE(BuildSquare(model));
    // Starts true and is combined with each shard's result, so a single accepted shard turns it
    // false for good.
    bool refused = true;
    // Refers to this turn's local variable, so each turn installs its own maker before it
    // shatters.
    set_shatter_shard_maker([&refused](const SShatterShard& shard) {
      shatter_flight_setter_t fly = MakeShatterTriangle(shard);
      refused = refused && !fly;
      return fly;
    });
    model.Shatter("ice_00", layer, nullptr, nullptr, 2.0, 4.0f);
    EXPECT_TRUE(refused);
    // All layers are checked, so neither a batcher left behind nor a triangle put into another
    // layer goes unnoticed.
    for (int l = 0; l < kBillboardLayerCount; ++l) EXPECT_EQ(CVertexMgr::OfLayer(l), nullptr) << l;
  }
}

}  // namespace
