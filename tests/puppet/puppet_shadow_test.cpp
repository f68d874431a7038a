// A puppet's round shadow: its strength in passes of at most 255, its growth with the figure's
// size, the square it lays at the ground point, the attach points it follows, and its one
// submission into the shared batch between two renders of the batch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "puppet/locater/locater.h"
#include "puppet/shadow.h"
#include "puppet/table/table_entry.h"
#include "scene3d/has_3d.h"
#include "tests/puppet/figure_holder.h"

namespace {

using velkor::puppet::implement_t;
using velkor::puppet::locater_t;
using shadow_t = implement_t::shadow_t;

// The default offset for make_shadow. All three components are zero, which the shadow counts as
// having no offset, so has_offset stays false.
const D3DXVECTOR3 kNoOffset(0.0f, 0.0f, 0.0f);

// An attach point that stays where it was put.
class fixed_point_t final : public locater_t {
 public:
  explicit fixed_point_t(const D3DXVECTOR3& at) : at_(at) {}
  // No matrix stands behind the point, so matrix and rotation give null and decompose reports
  // failure. The four vector getters all return the same point, so these tests don't depend on
  // which of them the shadow reads.
  const D3DXMATRIX* matrix() override { return nullptr; }
  // The pointer leads into this object and is good only as long as the point itself lives.
  const D3DXVECTOR3* position() override { return &at_; }
  const D3DXVECTOR3* direction() override { return &at_; }
  const D3DXVECTOR3* scale() override { return &at_; }
  const D3DXQUATERNION* rotation() override { return nullptr; }
  const D3DXVECTOR3* translation() override { return &at_; }
  bool decompose(D3DXVECTOR3*, D3DXQUATERNION*, D3DXVECTOR3*) override { return false; }
  // The copy is built from the stored position and shares nothing with the original, so either may
  // be destroyed first.
  std::unique_ptr<locater_t> clone() const override { return std::make_unique<fixed_point_t>(at_); }

 private:
  D3DXVECTOR3 at_;
};

// Builds one attach point per position, in the given order. The list owns its points through
// unique_ptr, so it can only be moved on, and an empty input gives an empty list.
shadow_t::follow_list_t points_at(const std::vector<D3DXVECTOR3>& positions) {
  shadow_t::follow_list_t list;
  for (const D3DXVECTOR3& at : positions) list.push_back(std::make_unique<fixed_point_t>(at));
  return list;
}

// The defaults give a shadow of size 1 at full percentage with nothing to follow, so a test names
// only what it varies. The follow list is taken by value and moved, because its unique_ptr
// elements can't be copied.
std::unique_ptr<shadow_t> make_shadow(float size = 1.0f, float percent = 100.0f,
                                      const D3DXVECTOR3& offset = kNoOffset, shadow_t::follow_list_t follow = {}) {
  return std::make_unique<shadow_t>(nullptr, offset, std::move(follow), percent, size);
}

// The strength is alpha times the factor, cut to a whole number. Above 255 it is split over two
// passes: 255 * 1.5 gives 382, and half of that is 191, the byte 0xbf. Likewise 200 * 1.5 gives
// 300 and two passes of 150, or 0x96. A negative or NaN factor ends as strength 0 in one pass.
TEST(PuppetShadow, StrengthIsDrawnInPassesOfAtMost255) {
  struct case_t {
    std::uint32_t alpha;
    float factor;
    std::uint32_t passes;
    std::uint32_t colour;
  };
  for (const case_t& c : {case_t{255, 1.0f, 1, 0xffffffffu}, case_t{255, 1.5f, 2, 0xbfffffffu},
                          case_t{128, 0.5f, 1, 0x40ffffffu}, case_t{0, 1.5f, 1, 0x00ffffffu},
                          case_t{200, 1.5f, 2, 0x96ffffffu}, case_t{255, -1.0f, 1, 0x00ffffffu},
                          case_t{255, std::numeric_limits<float>::quiet_NaN(), 1, 0x00ffffffu}}) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " factor " << c.factor);
    auto shadow = make_shadow();
    // The factor has to be in place first, since set_alpha works out the passes and the colour
    // from it.
    shadow->opacity_factor = c.factor;
    shadow->set_alpha(c.alpha);
    // The stored alpha stays as given, without the factor, so a later change of factor can start
    // from it again.
    EXPECT_EQ(shadow->alpha, c.alpha);
    EXPECT_EQ(shadow->passes, c.passes);
    EXPECT_EQ(shadow->vertex_colour, c.colour);
    for (const auto& corner : shadow->vertices) EXPECT_EQ(corner.diffuse, c.colour);
  }
}

// The factor is the cube root of size times scale, held to 1.5 and then multiplied by the
// percentage. Size 4 at scale 2 has the root 2, is held to 1.5, and at 50 percent gives 0.75;
// applying the percentage before the limit would give 1.0.
TEST(PuppetShadow, OpacityGrowsWithTheCubeRootOfTheSizeUpToOneAndAHalf) {
  struct case_t {
    float size;
    float scale;
    float percent;
    float factor;
  };
  for (const case_t& c : {case_t{1.0f, 1.0f, 100.0f, 1.0f}, case_t{8.0f, 1.0f, 100.0f, 1.5f},
                          case_t{4.0f, 2.0f, 50.0f, 0.75f}, case_t{1.0f, 0.125f, 100.0f, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " scale " << c.scale << " percent " << c.percent);
    auto shadow = make_shadow(c.size, c.percent);
    shadow->set_alpha(255);
    // Drawing is what sets the factor, because the scale is known only here. The alpha set above
    // was still coloured with the earlier factor.
    shadow->draw(D3DXVECTOR3(0.0f, 0.0f, 0.0f), c.scale);
    EXPECT_FLOAT_EQ(shadow->opacity_factor, c.factor);
    // The stored alpha is applied again with the new factor.
    const std::int32_t v = static_cast<std::int32_t>(255.0f * shadow->opacity_factor);
    // The same split as in set_alpha, worked out again from the factor the draw left behind: 1.5
    // gives 382 and two passes, 0.75 gives 191 and one.
    const std::uint32_t passes = v > 255 ? 2 : 1;
    EXPECT_EQ(shadow->vertex_colour, static_cast<std::uint32_t>(v) / passes << 24 | 0x00ffffffu);
  }
}

// The side is size times scale, 1.5 * 2 = 3, so the corners lie 1.5 either side of x 2 and z 3.
// Their height is 0.2 although the ground point is at y 5, and last_position still keeps that 5.
TEST(PuppetShadow, SquareLiesFlatAtTheGroundPointWidenedByScaleAndSize) {
  auto shadow = make_shadow(1.5f);
  shadow->set_alpha(255);
  shadow->draw(D3DXVECTOR3(2.0f, 5.0f, 3.0f), 2.0f);
  const float expected[4][5] = {{0.5f, 0.2f, 1.5f, 0.0f, 0.0f},
                                {3.5f, 0.2f, 1.5f, 1.0f, 0.0f},
                                {0.5f, 0.2f, 4.5f, 0.0f, 1.0f},
                                {3.5f, 0.2f, 4.5f, 1.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(shadow->vertices[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(shadow->vertices[i].y, expected[i][1]);
    EXPECT_FLOAT_EQ(shadow->vertices[i].z, expected[i][2]);
    EXPECT_EQ(shadow->vertices[i].u, expected[i][3]);
    EXPECT_EQ(shadow->vertices[i].v, expected[i][4]);
  }
  EXPECT_EQ(shadow->last_position, D3DXVECTOR3(2.0f, 5.0f, 3.0f));
}

// The offset is added to each coordinate: y becomes 0.2 + 0.1, and the first corner lies half a
// side below the moved centre, at x 1 - 0.5 and z -1 - 0.5.
TEST(PuppetShadow, AnOffsetMovesTheSquareAndNotANumberStillCountsAsOne) {
  auto lifted = make_shadow(1.0f, 100.0f, D3DXVECTOR3(1.0f, 0.1f, -1.0f));
  EXPECT_TRUE(lifted->has_offset);
  lifted->set_alpha(255);
  lifted->draw(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(lifted->vertices[0].y, 0.3f);
  EXPECT_FLOAT_EQ(lifted->vertices[0].x, 0.5f);
  EXPECT_FLOAT_EQ(lifted->vertices[0].z, -1.5f);

  EXPECT_FALSE(make_shadow()->has_offset);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(make_shadow(1.0f, 100.0f, D3DXVECTOR3(0.0f, nan, 0.0f))->has_offset);
}

// With attach points to follow, x and z come from them and y is 1, whatever the heights of the
// points or the puppet; without them the puppet's position is taken whole. For three points z is
// the mean of 0, 0 and 4, which is 4/3, whereas the smallest enclosing sphere would have its
// centre at 1.5.
TEST(PuppetShadow, GroundPointFollowsOneTwoOrManyAttachPoints) {
  struct case_t {
    const char* what;
    std::vector<D3DXVECTOR3> points;
    float x, y, z;
  };
  const case_t cases[] = {
      {"none: the puppet's own position", {}, 1.0f, 0.5f, 2.0f},
      {"one: its x and z", {{4.0f, 9.0f, -2.0f}}, 4.0f, 1.0f, -2.0f},
      {"two: their midpoint", {{4.0f, 9.0f, -2.0f}, {6.0f, 0.0f, 2.0f}}, 5.0f, 1.0f, 0.0f},
      {"three: the centre of their bounding sphere", {{-2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f}},
       0.0f, 1.0f, 4.0f / 3.0f},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    auto shadow = make_shadow(1.0f, 100.0f, kNoOffset, points_at(c.points));
    shadow->set_alpha(255);
    shadow->draw(D3DXVECTOR3(1.0f, 0.5f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(shadow->last_position.x, c.x);
    EXPECT_FLOAT_EQ(shadow->last_position.y, c.y);
    EXPECT_FLOAT_EQ(shadow->last_position.z, c.z);
    // Size and scale are both 1, so the first corner is half a unit from the centre, which shows
    // that the square moves with the followed point.
    EXPECT_FLOAT_EQ(shadow->vertices[0].x, c.x - 0.5f);
  }
}

class ShadowBatch : public ::testing::Test {
 protected:
  // Returns a shadow that has already submitted its square for the batch's current count. The
  // caller must keep it, since the shadows are what hold the batch alive.
  std::unique_ptr<shadow_t> shown(float x) {
    auto shadow = make_shadow();
    shadow->set_alpha(255);
    shadow->draw(D3DXVECTOR3(x, 0.0f, 0.0f), 1.0f);
    return shadow;
  }
};

TEST_F(ShadowBatch, EachShadowSubmitsOnceBetweenTwoRendersOfTheBatch) {
  auto first = shown(0.0f);
  auto second = shown(3.0f);
  ASSERT_EQ(first->batch, second->batch) << "one batch for every shadow";
  shadow_t::batch_t& batch = *first->batch;
  // The batch's count hasn't changed since this shadow last drew, so this draw adds nothing and
  // the batch stays at two squares of four vertices.
  first->draw(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(batch.vertices.size(), 8u);
  // The second square uses the same index pattern raised by 4, the number of vertices already
  // there when it was added.
  EXPECT_EQ(batch.indices, (std::vector<unsigned short>{0, 2, 1, 3, 1, 2, 4, 6, 5, 7, 5, 6}));
  EXPECT_FLOAT_EQ(batch.vertices[4].x, 2.5f);

  // The batch's render empties it and counts; the next draw submits again.
  batch.vertices.clear();
  batch.indices.clear();
  // The count is how a shadow tells that a render has passed. Clearing the lists alone would leave
  // the first shadow believing it had already submitted.
  ++batch.count;
  first->draw(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(batch.vertices.size(), 4u);
}

// Size 8 gives the factor 1.5 and so two passes. The four vertices go in once and only the six
// indices are repeated, which draws the same square twice at half strength. The indices start at 0
// because no earlier shadow still holds a batch.
TEST_F(ShadowBatch, AStrongShadowRepeatsItsIndicesOncePerPass) {
  auto shadow = make_shadow(8.0f);
  shadow->set_alpha(255);
  shadow->draw(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(shadow->vertex_colour, 0xbfffffffu);
  EXPECT_EQ(shadow->batch->vertices.size(), 4u);
  EXPECT_EQ(shadow->batch->indices, (std::vector<unsigned short>{0, 2, 1, 3, 1, 2, 0, 2, 1, 3, 1, 2}));
}

TEST_F(ShadowBatch, AFaintShadowSubmitsNothing) {
  // The limit lies between 8 and 9. Each shadow dies at the end of its round and takes the batch
  // with it, so every round counts from an empty one.
  for (const std::uint32_t alpha : {0u, 8u, 9u}) {
    SCOPED_TRACE(alpha);
    auto shadow = make_shadow();
    shadow->set_alpha(alpha);
    shadow->draw(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(shadow->batch->vertices.size(), alpha > 8 ? 4u : 0u);
  }
}

TEST_F(ShadowBatch, TheBatchGoesWithItsLastHolderAndAFreshOneFollows) {
  // A weak pointer watches the batch without holding it; a shared one would keep it alive past the
  // block.
  std::weak_ptr<shadow_t::batch_t> first;
  {
    auto shadow = make_shadow();
    first = shadow->batch;
    EXPECT_EQ(shadow_t::live_batch(), shadow->batch);
  }
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(shadow_t::live_batch(), nullptr);
  auto next = make_shadow();
  EXPECT_NE(next->batch, nullptr);
  // A fresh batch starts its count at -1.
  EXPECT_EQ(next->batch->count, -1);
}

// A puppet's shadow from its table entry, on a figure with frames.
class PuppetShadowSetup : public ::testing::Test {
 protected:
  PuppetShadowSetup() {
    puppet->main_holder = std::make_unique<puppet_test::figure_holder_t>();
    puppet->entry = &entry;
    puppet->host = &host;
  }

  velkor::core::has_3d_t host{nullptr};
  implement_t::table_entry_t entry;
  // Declared last and so destroyed first, while the host and the entry whose addresses it was
  // given still exist.
  std::shared_ptr<implement_t> puppet = std::make_shared<implement_t>(1.0f);
};

TEST_F(PuppetShadowSetup, FollowsTheNamedFramesSkippingIndicesPastTheNamesAndMissingFrames) {
  entry.locaters = {"Root", "R_HAND", "NO_SUCH_FRAME", "R_Tip"};
  // Indices 1 and 3 name frames the figure has. 4 and 0xffffffff lie past the four names, and 2
  // names a frame that is missing, so two points remain.
  entry.shadows = {1, 4, 2, 3, 0xffffffffu};
  puppet->set_shadow(2.0f, 50.0f, D3DXVECTOR3(0.0f, 0.1f, 0.0f));
  ASSERT_NE(puppet->shadow, nullptr);
  EXPECT_EQ(puppet->shadow->follow.size(), 2u);
  EXPECT_EQ(puppet->shadow->size, 2.0f);
  EXPECT_EQ(puppet->shadow->opacity_percent, 50.0f);
  EXPECT_TRUE(puppet->shadow->has_offset);
  // The hand at (1, 3, 3) and the tip at (1, 2, 3).
  puppet->shadow->set_alpha(255);
  puppet->shadow->draw(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(puppet->shadow->last_position.x, 1.0f);
  EXPECT_FLOAT_EQ(puppet->shadow->last_position.z, 3.0f);

  // The host draws the shared batch; one registration is enough however many shadows use it.
  puppet->set_shadow(1.0f, 100.0f, kNoOffset);
  ASSERT_EQ(host.shadows->size(), 1u);
  EXPECT_EQ(host.shadows->front().lock(), puppet->shadow->batch);
}

TEST_F(PuppetShadowSetup, NoSizeOrNoHostLeavesThePuppetWithoutShadow) {
  for (const float size : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // A valid shadow is set first in each round, so the null afterwards shows that a bad size
    // removes an existing shadow.
    puppet->set_shadow(1.0f, 100.0f, kNoOffset);
    ASSERT_NE(puppet->shadow, nullptr);
    puppet->set_shadow(size, 100.0f, kNoOffset);
    EXPECT_EQ(puppet->shadow, nullptr) << size;
  }
  puppet->host = nullptr;
  puppet->set_shadow(1.0f, 100.0f, kNoOffset);
  EXPECT_EQ(puppet->shadow, nullptr);
  // Without names or indices the shadow lies under the puppet.
  puppet->host = &host;
  // The entry has no names, so even index 0 is past the end. The shadow is still made, only with
  // nothing to follow.
  entry.shadows = {0};
  puppet->set_shadow(1.0f, 100.0f, kNoOffset);
  ASSERT_NE(puppet->shadow, nullptr);
  EXPECT_TRUE(puppet->shadow->follow.empty());
}

// Size, percentage and offset must all reach the copy's own shadow; each differs from the usual
// value here, so a lost one would show.
TEST_F(PuppetShadowSetup, ADuplicateCastsTheSameShadow) {
  puppet->set_shadow(1.5f, 60.0f, D3DXVECTOR3(0.0f, 0.5f, 0.0f));
  std::shared_ptr<implement_t> copy = puppet->duplicate();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->shadow, nullptr);
  EXPECT_EQ(copy->shadow->size, 1.5f);
  EXPECT_EQ(copy->shadow->opacity_percent, 60.0f);
  EXPECT_EQ(copy->shadow->offset, D3DXVECTOR3(0.0f, 0.5f, 0.0f));
}

}  // namespace
