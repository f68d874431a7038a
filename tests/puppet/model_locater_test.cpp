// Attach points on a model's frames: the live frame's placement and its parts, the neutral
// answers once the owner is gone or the frame cannot be decomposed, copies, and frames by name.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "puppet/locater/frame_locater.h"
#include "puppet/locater/model_locater.h"
#include "tests/puppet/figure_fixture.h"

namespace {

using puppet_test::frame_named;
using puppet_test::make_figure;
using velkor::puppet::locater_t;
using velkor::puppet::make_frame_locater;
using velkor::puppet::model_locater_t;

constexpr float kNear = 1e-5f;

void expect_vector(const D3DXVECTOR3* v, float x, float y, float z) {
  ASSERT_NE(v, nullptr);
  EXPECT_NEAR(v->x, x, kNear);
  EXPECT_NEAR(v->y, y, kNear);
  EXPECT_NEAR(v->z, z, kNear);
}

void expect_quaternion(const D3DXQUATERNION* q, float x, float y, float z, float w) {
  ASSERT_NE(q, nullptr);
  EXPECT_NEAR(q->x, x, kNear);
  EXPECT_NEAR(q->y, y, kNear);
  EXPECT_NEAR(q->z, z, kNear);
  EXPECT_NEAR(q->w, w, kNear);
}

void expect_identity_placement(locater_t& point) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(*point.matrix(), identity);
  expect_vector(point.position(), 0.0f, 0.0f, 0.0f);
  expect_vector(point.direction(), 0.0f, 0.0f, -1.0f);
}

void expect_neutral_parts(locater_t& point) {
  expect_vector(point.scale(), 1.0f, 1.0f, 1.0f);
  expect_quaternion(point.rotation(), 0.0f, 0.0f, 0.0f, 1.0f);
  expect_vector(point.translation(), 0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 scale(9.0f, 9.0f, 9.0f), translation(9.0f, 9.0f, 9.0f);
  D3DXQUATERNION rotation(9.0f, 9.0f, 9.0f, 9.0f);
  EXPECT_FALSE(point.decompose(&scale, &rotation, &translation));
  expect_vector(&scale, 1.0f, 1.0f, 1.0f);
  expect_quaternion(&rotation, 0.0f, 0.0f, 0.0f, 1.0f);
  expect_vector(&translation, 0.0f, 0.0f, 0.0f);
}

const float kHalfRoot2 = std::sqrt(0.5f);

TEST(ModelLocater, AScaledTurnedFrameGivesItsPlacementAndParts) {
  const std::shared_ptr<D3DObject> figure = make_figure();
  const D3DFrame* hand = frame_named(*figure, "R_HAND");
  ASSERT_NE(hand, nullptr);
  model_locater_t point(figure, hand);

  EXPECT_EQ(point.matrix(), &hand->combined);
  // The hand's origin: lifted by 1 inside the root, which stands at (1, 2, 3).
  expect_vector(point.position(), 1.0f, 3.0f, 3.0f);
  // Forward (-z) scaled by 2 and turned a quarter about y: along -x, not normalised.
  expect_vector(point.direction(), -2.0f, 0.0f, 0.0f);
  expect_vector(point.scale(), 2.0f, 2.0f, 2.0f);
  expect_quaternion(point.rotation(), 0.0f, kHalfRoot2, 0.0f, kHalfRoot2);
  expect_vector(point.translation(), 1.0f, 3.0f, 3.0f);

  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  EXPECT_TRUE(point.decompose(&scale, &rotation, &translation));
  expect_vector(&scale, 2.0f, 2.0f, 2.0f);
  expect_quaternion(&rotation, 0.0f, kHalfRoot2, 0.0f, kHalfRoot2);
  expect_vector(&translation, 1.0f, 3.0f, 3.0f);
}

TEST(ModelLocater, TheFrameIsReadAfreshAtEveryQuery) {
  const std::shared_ptr<D3DObject> figure = make_figure();
  D3DFrame* tip = const_cast<D3DFrame*>(frame_named(*figure, "R_Tip"));
  model_locater_t point(figure, tip);
  expect_vector(point.position(), 1.0f, 2.0f, 3.0f);
  D3DXMatrixTranslation(&tip->combined, 4.0f, 5.0f, 6.0f);
  expect_vector(point.position(), 4.0f, 5.0f, 6.0f);
  expect_vector(point.translation(), 4.0f, 5.0f, 6.0f);
}

// The figure's frames are freed with their owner; the sanitizer catches any read of them.
TEST(ModelLocater, OnceTheOwnerIsGoneItAnswersTheIdentityAndNeutralParts) {
  std::shared_ptr<D3DObject> figure = make_figure();
  model_locater_t point(figure, frame_named(*figure, "R_HAND"));
  figure.reset();
  expect_identity_placement(point);
  expect_neutral_parts(point);
}

TEST(ModelLocater, AFrameThatCannotBeDecomposedGivesNeutralPartsButItsOwnPlacement) {
  const std::shared_ptr<D3DObject> figure = make_figure();
  const D3DFrame* flat = frame_named(*figure, "Flat");
  model_locater_t point(figure, flat);
  EXPECT_EQ(point.matrix(), &flat->combined);
  expect_vector(point.position(), 1.0f, 2.0f, 3.0f);
  expect_neutral_parts(point);
}

TEST(ModelLocater, ACloneOutlivesItsSourceAndStillFollowsTheOwner) {
  std::shared_ptr<D3DObject> figure = make_figure();
  auto source = std::make_unique<model_locater_t>(figure, frame_named(*figure, "R_HAND"));
  std::unique_ptr<locater_t> copy = source->clone();
  source.reset();
  ASSERT_NE(copy, nullptr);
  expect_vector(copy->position(), 1.0f, 3.0f, 3.0f);
  expect_vector(copy->scale(), 2.0f, 2.0f, 2.0f);
  figure.reset();
  expect_identity_placement(*copy);
}

struct frame_name_case {
  const char* asked;
  const char* found;  // null: no attach point
};

// Names end frame names, without regard to case. A suffix that a child of an earlier frame and
// a later sibling share finds the sibling: the model object searches a frame's siblings before
// its children.
TEST(FrameLocater, FramesAreFoundByTheEndOfTheirNames) {
  const std::shared_ptr<D3DObject> figure = make_figure();
  const frame_name_case cases[] = {
      {"R_HAND", "R_HAND"}, {"hand", "R_HAND"}, {"_Hand", "R_HAND"}, {"tip", "R_Tip"},
      {"L_TIP", "L_Tip"},   {"foot", nullptr},  {"", nullptr},       {"R_HAND_", nullptr},
  };
  for (const frame_name_case& c : cases) {
    SCOPED_TRACE(c.asked);
    std::unique_ptr<locater_t> point = make_frame_locater(figure, figure.get(), c.asked);
    if (c.found == nullptr) {
      EXPECT_EQ(point, nullptr);
      continue;
    }
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->matrix(), &frame_named(*figure, c.found)->combined);
  }
  EXPECT_EQ(make_frame_locater(figure, nullptr, "hand"), nullptr);
  EXPECT_EQ(make_frame_locater(figure, figure.get(), nullptr), nullptr);
}

TEST(FrameLocater, TheAttachPointObservesTheOwnerItWasGiven) {
  const std::shared_ptr<D3DObject> figure = make_figure();
  auto owner = std::make_shared<int>(0);
  std::unique_ptr<locater_t> point = make_frame_locater(owner, figure.get(), "hand");
  ASSERT_NE(point, nullptr);
  expect_vector(point->position(), 1.0f, 3.0f, 3.0f);
  owner.reset();
  expect_identity_placement(*point);
}

}  // namespace
