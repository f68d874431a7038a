// Shattering a mesh: the faces handed to the billboard layer, and the draws of the global
// engine they consume, in order, from a known state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "vlib/math/ease_functions.h"
#include "tests/effect/model/mesh_device_test.h"
#include "vlib/random/random_engine.h"

namespace {

using namespace efEffect;
using effect_test::MeshDeviceTest;

// From this state the engine's next draws are 0x80000000, 0, 0x40000000, 0xC0000000 and
// 0x40801800: amounts 0.5, 0, 0.25, 0.75 and 0.25195456.
constexpr velkor::random_seed128_t kKnownState = {0xAC914E6E, 0xA0041090, 0x52424040, 0xA6C4C888};

struct made_shard_t {
  SShatterShard shard;
  bool flown = false;
  SShatterFlight flight;
};

class ModelShatterTest : public MeshDeviceTest {
 protected:
  // A square of side 3 in the xy plane: faces (0, 1, 2) and (1, 3, 2) about the centre (1.5, 1.5).
  void BuildSquare(C3DModel& model) {
    ASSERT_TRUE(model.CreateGrid(1, 1));
    WriteVertices(model, {{0.0f, 0.0f, 0.0f, 0xFF000001, 0.0f, 0.0f},
                          {3.0f, 0.0f, 0.0f, 0xFF000002, 1.0f, 0.0f},
                          {0.0f, 3.0f, 0.0f, 0xFF000003, 0.0f, 1.0f},
                          {3.0f, 3.0f, 0.0f, 0xFF000004, 1.0f, 1.0f}});
  }

  // Records every shard; refuses those whose number is in `refused`.
  void InstallMaker(std::vector<size_t> refused = {}) {
    set_shatter_shard_maker([this, refused](const SShatterShard& shard) -> shatter_flight_setter_t {
      const size_t number = made_.size();
      made_.push_back({shard, false, {}});
      if (std::find(refused.begin(), refused.end(), number) != refused.end()) return {};
      return [this, number](const SShatterFlight& flight) {
        made_[number].flown = true;
        made_[number].flight = flight;
      };
    });
  }

  std::vector<made_shard_t> made_;
};

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

}  // namespace

TEST_F(ModelShatterTest, AFaceFliesFromTheMeshCentreWithItsDrawsTakenInOrder) {
  C3DModel model;
  ASSERT_NO_FATAL_FAILURE(BuildSquare(model));
  InstallMaker();
  velkor::seed_global_random_engine(kKnownState);
  model.Shatter("chip", 6, nullptr, nullptr, 2.0, 4.0f);

  ASSERT_EQ(made_.size(), 2u);
  const made_shard_t& first = made_[0];
  const SShatterShard& s = first.shard;
  EXPECT_DOUBLE_EQ(s.lifetime, 2.0);  // 2 (0.7 + 0.6 x 0.5)
  ExpectVector(s.centre, 1.0f, 1.0f, 0.0f);
  ExpectVector(s.spinAxis, 0.0f, 0.0f, 1.0f);  // angles 0 and 0.25 x 2 pi
  EXPECT_EQ(s.layer, 6);
  EXPECT_STREQ(s.texture, "chip");
  EXPECT_EQ(s.width, 1.0f);
  EXPECT_EQ(s.height, 1.0f);
  EXPECT_EQ(s.colour, 0xFFFFFFFFu);
  EXPECT_THAT(s.window, ::testing::ElementsAre(0.0f, 0.0f, 1.0f, 1.0f));
  ExpectVector(s.corners[0], -1.0f, -1.0f, 0.0f);
  ExpectVector(s.corners[1], 2.0f, -1.0f, 0.0f);
  ExpectVector(s.corners[2], -1.0f, 2.0f, 0.0f);
  EXPECT_EQ(s.texcoords[1], D3DXVECTOR2(1.0f, 0.0f));
  EXPECT_EQ(s.texcoords[2], D3DXVECTOR2(0.0f, 1.0f));
  EXPECT_THAT(s.cornerColours, ::testing::ElementsAre(0xFF000001u, 0xFF000002u, 0xFF000003u));

  ASSERT_TRUE(first.flown);
  const SShatterFlight& f = first.flight;
  // Away from the centre (1.5, 1.5): (-0.7071, -0.7071, 0) x (0.7 + 0.6 x 0.75) x 4.
  EXPECT_EQ(f.position.motion, &MotionRate3);
  EXPECT_EQ(f.position.ease, &EaseSqrt);
  EXPECT_NEAR(f.position.p[0], -3.2526912f, 1e-5f);
  EXPECT_NEAR(f.position.p[1], -3.2526912f, 1e-5f);
  EXPECT_EQ(f.position.p[2], 0.0f);
  EXPECT_EQ(f.spin.motion, &MotionRate1);
  EXPECT_EQ(f.spin.ease, &EaseLinear);
  EXPECT_FLOAT_EQ(f.spin.p[0], -1.5585155f);  // 0.25195456 x 2 pi - pi
  EXPECT_EQ(f.alpha.motion, &MotionEnvelope1);
  EXPECT_EQ(f.alpha.ease, &EaseLinear);
  EXPECT_EQ(f.alpha.p[0], 0.0f);
  EXPECT_EQ(f.alpha.q[0], 0.7f);
}

TEST_F(ModelShatterTest, ARefusedFaceIsSkippedBeforeItsFlightIsDrawn) {
  C3DModel model;
  ASSERT_NO_FATAL_FAILURE(BuildSquare(model));
  InstallMaker({0});
  velkor::seed_global_random_engine(kKnownState);
  model.Shatter("chip", 5, nullptr, nullptr, 2.0, 1.0f);

  ASSERT_EQ(made_.size(), 2u);
  EXPECT_FALSE(made_[0].flown);
  EXPECT_TRUE(made_[1].flown);
  // The refused face took three draws, so the next one starts at the fourth.
  EXPECT_NEAR(made_[1].shard.lifetime, 2.3, 1e-12);  // 2 (0.7 + 0.6 x 0.75)
  ExpectVector(made_[1].shard.centre, 2.0f, 2.0f, 0.0f);
}

TEST_F(ModelShatterTest, TheMatricesMovePositionsAndTextureCoordinatesBeforeTheFacesAreCut) {
  C3DModel model;
  ASSERT_NO_FATAL_FAILURE(BuildSquare(model));
  InstallMaker();
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 10.0f, 0.0f, -2.0f);
  D3DXMATRIX halved;
  D3DXMatrixScaling(&halved, 0.5f, 0.5f, 1.0f);
  model.Shatter("chip", 5, &moved, &halved, 1.0, 1.0f);

  ASSERT_EQ(made_.size(), 2u);
  ExpectVector(made_[0].shard.centre, 11.0f, 1.0f, -2.0f);
  ExpectVector(made_[0].shard.corners[1], 2.0f, -1.0f, 0.0f);
  EXPECT_EQ(made_[0].shard.texcoords[1], D3DXVECTOR2(0.5f, 0.0f));
  // The vertices themselves stay where they were.
  EXPECT_EQ(Vertices(model)[1].x, 3.0f);
}

TEST_F(ModelShatterTest, WithoutABillboardLayerEveryFaceIsRefused) {
  C3DModel model;
  ASSERT_NO_FATAL_FAILURE(BuildSquare(model));
  velkor::seed_global_random_engine(kKnownState);
  model.Shatter("chip", 5, nullptr, nullptr, 1.0, 1.0f);
  // Two faces of three draws each.
  velkor::Xorshift::xorshift128_t engine{kKnownState[0], kKnownState[1], kKnownState[2], kKnownState[3]};
  for (int i = 0; i < 6; ++i) engine.next();
  EXPECT_EQ(velkor::random_u32(), engine.next());
}

// The corners are kept from one shatter to the next: a mesh broken after a larger one elsewhere
// still flies from its own centre.
TEST_F(ModelShatterTest, AMeshBrokenAfterALargerOneFliesFromItsOwnCentre) {
  C3DModel large;
  ASSERT_TRUE(large.CreateSphere(16, 8, 0.0f, D3DX_PI));
  D3DXMATRIX far;
  D3DXMatrixTranslation(&far, 100.0f, 100.0f, 100.0f);
  InstallMaker();
  large.Shatter("chip", 6, &far, nullptr, 1.0, 1.0f);
  made_.clear();

  C3DModel model;
  ASSERT_NO_FATAL_FAILURE(BuildSquare(model));
  velkor::seed_global_random_engine(kKnownState);
  model.Shatter("chip", 6, nullptr, nullptr, 2.0, 4.0f);

  ASSERT_EQ(made_.size(), 2u);
  ASSERT_TRUE(made_[0].flown);
  EXPECT_NEAR(made_[0].flight.position.p[0], -3.2526912f, 1e-5f);
  EXPECT_NEAR(made_[0].flight.position.p[1], -3.2526912f, 1e-5f);
  EXPECT_EQ(made_[0].flight.position.p[2], 0.0f);
}
