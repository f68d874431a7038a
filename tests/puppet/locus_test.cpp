// Trails: sampling two attach points, growth and fade per sample, texture coordinates by mode,
// how a puppet begins, keeps and drops its trails, and a trail drawn in a headless frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "puppet/locater/locater.h"
#include "puppet/locus.h"
#include "puppet/player.h"
#include "puppet/table/locus_records.h"
#include "puppet/table/table_entry.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/headless_device.h"

namespace {

using velkor::puppet::implement_t;
using velkor::puppet::locater_t;
using locus_t = implement_t::locus_t;
using param_t = implement_t::locus_param_t;

// An attach point the test moves; none while `present` is false.
struct point_t {
  // The coordinates start at the origin, so a default point serves as the hilt and only the tip
  // needs a value of its own.
  D3DXVECTOR3 at{0.0f, 0.0f, 0.0f};
  bool present = true;
};

// Answers position() alone and gives null or false for every other query, so the trail tests rest
// on nothing but the two positions. The point is shared with the test, which moves it between
// samples without touching the locater the trail owns.
class test_locater_t final : public locater_t {
 public:
  explicit test_locater_t(std::shared_ptr<point_t> point) : point_(std::move(point)) {}
  const D3DXMATRIX* matrix() override { return nullptr; }
  // Hands out the address of the shared point itself: a move of the point shows at the next query,
  // and a point that is not present gives null, as a missing end.
  const D3DXVECTOR3* position() override { return point_->present ? &point_->at : nullptr; }
  const D3DXVECTOR3* direction() override { return nullptr; }
  const D3DXVECTOR3* scale() override { return nullptr; }
  const D3DXQUATERNION* rotation() override { return nullptr; }
  const D3DXVECTOR3* translation() override { return nullptr; }
  bool decompose(D3DXVECTOR3*, D3DXQUATERNION*, D3DXVECTOR3*) override { return false; }
  // The copy shares the same point, so it follows later moves as its source does.
  std::unique_ptr<locater_t> clone() const override { return std::make_unique<test_locater_t>(point_); }

 private:
  std::shared_ptr<point_t> point_;
};

// A blade from (0, 0, 0) to (0, 1, 0).
struct blade_t {
  std::shared_ptr<point_t> hilt = std::make_shared<point_t>();
  std::shared_ptr<point_t> tip = std::make_shared<point_t>(point_t{{0.0f, 1.0f, 0.0f}});

  // Takes the parameters by value and settles that copy before it becomes const, so a test can
  // pass the same param_t again. Each call makes a separate trail over the same two points; moving
  // hilt or tip therefore affects every trail made from this blade.
  std::shared_ptr<locus_t> trail(param_t param, locus_t::texture_setting_t texture = {}) {
    param.settle();
    return locus_t::make(nullptr, std::make_unique<test_locater_t>(hilt), std::make_unique<test_locater_t>(tip),
                         std::make_shared<const param_t>(param), std::move(texture));
  }
};

// Curve 0 makes growth and fade proportional to time, which lets the expected values below be
// worked out by hand. An end width of 1 leaves the second end at its attach point, and 3 carries
// it to three times the blade's length.
param_t linear(double growth_time, double fade_time, float end_width) {
  param_t param;
  param.growth_curve = 0;
  param.fade_curve = 0;
  param.growth_time = growth_time;
  param.fade_time = fade_time;
  param.end_width = end_width;
  return param;
}

TEST(PuppetTrail, GrowthAndFadeOfTheFirstUpdate) {
  struct growth_case_t {
    const char* name;
    param_t param;
    // The hilt is at height 0 and the tip at height 1, so this height equals the width reached at
    // that moment.
    float tip_height;       // of the second end after one update of 0.25 s
    std::uint32_t colour;   // of both coloured vertices then
  };
  // With a fade time of 1 s, 0.25 s leaves 0.75 of the alpha: 0.75 x 255 = 191.25, stored as 0xbf.
  // In the second case 0.25 s is half of the 0.5 s growth, so the width is 1 + (3 - 1) x 0.5 = 2.
  // A fade time of 0 clears the whole colour, not just its alpha.
  const std::vector<growth_case_t> cases = {
      {"a growth time of 0 widens at once", linear(0.0, 1.0, 3.0f), 3.0f, 0xbfffffffu},
      {"half the growth time widens half way", linear(0.5, 1.0, 3.0f), 2.0f, 0xbfffffffu},
      {"an end width of 1 never moves the second end", linear(0.0, 1.0, 1.0f), 1.0f, 0xbfffffffu},
      {"a fade time of 0 hides the sample at once", linear(0.5, 0.0, 1.0f), 1.0f, 0u},
  };
  for (const growth_case_t& test : cases) {
    SCOPED_TRACE(test.name);
    blade_t blade;
    auto trail = blade.trail(test.param);
    // The first sample is taken even with a step of 0, and it has age 0 until update() moves the
    // clock.
    trail->sample(0.0);
    ASSERT_EQ(trail->samples().size(), 1u);
    // The trail stays alive in the last case too, where its one sample is already invisible,
    // because it is still sampling.
    EXPECT_TRUE(trail->update(0.25));
    EXPECT_FLOAT_EQ(trail->coloured()[1].position.y, test.tip_height);
    EXPECT_FLOAT_EQ(trail->white()[1].position.y, test.tip_height);
    EXPECT_EQ(trail->coloured()[0].colour, test.colour);
    EXPECT_EQ(trail->coloured()[1].colour, test.colour);
    // The only sample was born at clock 0: its coordinate along the trail is 0 / 0.
    EXPECT_TRUE(std::isnan(trail->coloured()[0].v));
  }
}

TEST(PuppetTrail, TheAlphaOfTheColourFadesInBothVertexLists) {
  // Settling puts alpha 1.0 in place of the 0x80 in the colour, which is why the trail reports
  // 0xffff0000. After 0.5 s of a 1 s fade the alpha is 127.5, rounded to 0x80. The white list
  // takes the same alpha but keeps white in its other channels.
  param_t param = linear(0.5, 1.0, 1.0f);
  param.color = 0x80ff0000u;
  param.alpha = 1.0f;
  blade_t blade;
  auto trail = blade.trail(param);
  EXPECT_EQ(trail->param().color, 0xffff0000u);
  trail->sample(0.0);
  trail->update(0.5);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(trail->coloured()[i].colour, 0x80ff0000u);
    EXPECT_EQ(trail->white()[i].colour, 0x80ffffffu);
  }
}

TEST(PuppetTrail, ModeOneWithScaleTwoRunsAlongUAndWrapsIt) {
  param_t param = linear(0.5, 1.0, 1.0f);
  blade_t blade;
  // The setting is given as 5, yet the trail reports mode 1: the 4 is taken out of the mode when
  // the trail is made.
  auto trail = blade.trail(param, {nullptr, 1 | 4, 2.0f});
  EXPECT_EQ(trail->texture().mode, 1);
  trail->sample(0.0);
  trail->update(0.1);
  // Two samples are needed here, since a single one born at clock 0 has no defined coordinate
  // along the trail.
  blade.tip->at.x = 1.0f;
  trail->sample(0.1);
  trail->update(0.1);
  const auto& vertices = trail->coloured();
  ASSERT_EQ(vertices.size(), 4u);
  // Vertices come in pairs, oldest sample first: 0 and 1 belong to the first sample, 2 and 3 to
  // the second. Along the trail u runs from 0 to the scale of 2, while v goes from 0 at the first
  // end to 1 at the second.
  EXPECT_FLOAT_EQ(vertices[0].u, 0.0f);
  EXPECT_FLOAT_EQ(vertices[0].v, 0.0f);
  EXPECT_FLOAT_EQ(vertices[1].v, 1.0f);
  EXPECT_FLOAT_EQ(vertices[2].u, 2.0f);
  EXPECT_FLOAT_EQ(vertices[3].u, 2.0f);
  EXPECT_FLOAT_EQ(trail->white()[3].u, 2.0f);
  EXPECT_EQ(trail->address_modes(), std::make_pair(std::uint32_t{D3DTADDRESS_WRAP}, std::uint32_t{D3DTADDRESS_CLAMP}));
  EXPECT_EQ(blade.trail(param, {nullptr, 0, 1.0f})->address_modes(),
            std::make_pair(std::uint32_t{D3DTADDRESS_CLAMP}, std::uint32_t{D3DTADDRESS_CLAMP}));
}

TEST(PuppetTrail, SamplesNeedAnEndAStepAndTheSamplingTime) {
  param_t param = linear(0.5, 1.0, 1.0f);
  // The steps below put the clock at 0, 0.1 and 0.2 s. The first two lie within 0.15 s and give a
  // sample each, the third lies beyond it and gives none.
  param.sampling_duration = 0.15;
  blade_t blade;
  blade.hilt->present = false;
  auto trail = blade.trail(param);
  trail->sample(0.0);
  ASSERT_EQ(trail->samples().size(), 1u);
  // One end serves for both.
  EXPECT_EQ(trail->coloured()[0].position, blade.tip->at);
  // Both ends of the sample fall on the tip, so there is no distance between them.
  EXPECT_FLOAT_EQ(trail->samples()[0].length, 0.0f);
  trail->sample(0.0);
  EXPECT_EQ(trail->samples().size(), 1u) << "no second sample without a step";
  trail->update(0.1);
  trail->sample(0.1);
  trail->update(0.1);
  trail->sample(0.1);
  EXPECT_EQ(trail->samples().size(), 2u) << "sampling ends at 0.15 s";
  // The hilt has been absent from the start, so from here neither end has a position and no sample
  // can be taken.
  blade.tip->present = false;
  auto endless = blade.trail(param);
  endless->sample(0.0);
  EXPECT_TRUE(endless->samples().empty());
}

TEST(PuppetTrail, AStoppedTrailLivesWhileItsSamplesFade) {
  blade_t blade;
  auto trail = blade.trail(linear(0.5, 0.2, 1.0f));
  // linear() sets no sampling time, and settling leaves the default at the largest double, so only
  // stop_sampling() ends the sampling here.
  EXPECT_EQ(trail->param().sampling_duration, std::numeric_limits<double>::max());
  trail->sample(0.0);
  EXPECT_TRUE(trail->update(0.1));
  trail->stop_sampling();
  trail->sample(0.1);
  EXPECT_EQ(trail->samples().size(), 1u);
  // The sample is now 0.1 + 0.05 = 0.15 s old, short of the 0.2 s fade. The next update brings it
  // to 0.25 s, and false tells the owner that the trail can be dropped.
  EXPECT_TRUE(trail->update(0.05)) << "still fading";
  EXPECT_FALSE(trail->update(0.1));
}

// Every swing of a fight makes a trail: once one has come and gone, the next and its lists take
// no block from the heap, and it samples what the first did.
TEST(PuppetTrail, AWarmTrailIsMadeWithoutTheHeap) {
  param_t param = linear(0.1, 0.2, 2.0f);
  param.sampling_duration = 0.1;
  // This test calls make() directly, without blade.trail(), so it has to settle the parameters
  // itself. Sharing them between both swings also keeps their allocation out of the count.
  param.settle();
  const auto shared = std::make_shared<const param_t>(param);
  blade_t blade;
  // The trail is local to the lambda, so the first swing has released everything by the time the
  // second begins. Only a size and a position come back, which need no heap either.
  const auto swing = [&](std::unique_ptr<locater_t> hilt, std::unique_ptr<locater_t> tip) {
    auto trail = locus_t::make(nullptr, std::move(hilt), std::move(tip), shared, {});
    for (int i = 0; i < 8; ++i) {
      // The tip's x is set afresh from i in each step, so both swings pass through the same points
      // and their results can be compared exactly.
      blade.tip->at.x = 0.1f * static_cast<float>(i);
      trail->sample(1.0 / 60.0);
      trail->update(1.0 / 60.0);
    }
    return std::make_pair(trail->samples().size(), trail->coloured().back().position);
  };
  const auto first = swing(std::make_unique<test_locater_t>(blade.hilt), std::make_unique<test_locater_t>(blade.tip));
  // The locaters are made before the counter exists, because make_unique would otherwise add two
  // blocks to the count.
  auto hilt = std::make_unique<test_locater_t>(blade.hilt);
  auto tip = std::make_unique<test_locater_t>(blade.tip);
  const test_support::AllocationCount allocations;
  const auto again = swing(std::move(hilt), std::move(tip));
  // The count is read before any other check, so nothing the later comparisons do can enter it.
  EXPECT_EQ(allocations.count(), 0);
  EXPECT_EQ(again.first, first.first);
  EXPECT_EQ(again.second, first.second);
}

TEST(PuppetTrail, ALongTrailKeepsItsNewestSamplesWithinItsBound) {
  param_t param = linear(0.5, 0.05, 1.0f);
  param.sampling_rate = 60;
  param.sampling_duration = 0.15;  // 60 x (0.15 + 0.05) = 12 samples at most
  blade_t blade;
  auto trail = blade.trail(param);
  // The 30 steps cover only 0.03 s, so neither the sampling time nor the fade removes a sample.
  // Only the bound does: samples 0 to 17 are pushed out, 18 to 29 stay, and each gives two
  // vertices.
  for (int i = 0; i < 30; ++i) {
    blade.tip->at.x = static_cast<float>(i);
    trail->sample(0.001);
    trail->update(0.001);
  }
  EXPECT_EQ(trail->samples().size(), 12u);
  EXPECT_EQ(trail->coloured().size(), 24u);
  EXPECT_FLOAT_EQ(trail->coloured().back().position.x, 29.0f);
}

// Sets up a puppet with a host scene, a figure entry that has trail ends, and a player, which
// begin_locus() and step_loci() work on. No main holder is given, so the attach points are not
// found.
class PuppetTrails : public ::testing::Test {
 protected:
  PuppetTrails() {
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    scene_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
    entry.locaters = {"HEAD", "hand"};
    entry.locus = std::make_unique<implement_t::locus_default_t>();
    entry.locus->first_end = 0;
    entry.locus->second_end = 1;
    // The puppet gets plain pointers to the entry and the scene. Both are declared before it, so
    // they are destroyed after it; keep that order when adding members.
    puppet->entry = &entry;
    puppet->host = scene_.get();
    give_player();
  }
  // Replacing the player stands for the start of another motion: the new player has no trail, so
  // the puppet's earlier trail is no longer the current one.
  void give_player() {
    puppet->player = std::make_unique<implement_t::player_t>(no_motion, 0, false, false,
                                                             std::weak_ptr<implement_t::passive_t>(), 0.0);
  }
  std::shared_ptr<const param_t> param(double fade_time) {
    param_t made = linear(0.0, fade_time, 1.0f);
    made.settle();
    return std::make_shared<const param_t>(made);
  }

  std::shared_ptr<velkor::core::core_t> core_;
  std::unique_ptr<velkor::core::has_3d_t> scene_;
  implement_t::anime_inf_t no_motion;
  implement_t::table_entry_t entry;
  std::shared_ptr<implement_t> puppet = std::make_shared<implement_t>(1.0f);
};

TEST_F(PuppetTrails, WithoutAMainHolderTheFiguresTrailHasNoEnds) {
  puppet->begin_locus(-1, param(0.5));
  ASSERT_TRUE(puppet->loci);
  ASSERT_EQ(puppet->loci->live.size(), 1u);
  const auto trail = puppet->loci->live.front();
  EXPECT_EQ(puppet->current_locus(), trail);
  bool drawn_by_host = false;
  // The host's list holds weak pointers, so each node is locked before its address is compared.
  // The cast gives the trail's address as a node_t, the type the list holds.
  for (const auto& node : scene_->renders->list) {
    drawn_by_host |= node.lock().get() == static_cast<velkor::render::node_t*>(trail.get());
  }
  EXPECT_TRUE(drawn_by_host) << "the trail draws as a node of the host";
  puppet->step_loci(0.1);
  EXPECT_TRUE(trail->samples().empty());
  EXPECT_EQ(puppet->loci->live.size(), 1u) << "the current trail lives while it samples";
}

TEST_F(PuppetTrails, ATrailThatIsNoLongerSampledGoesOnceItHasFaded) {
  puppet->begin_locus(-1, param(0.2));
  // A weak pointer does not keep the trail alive, so its expiry shows that the puppet let go of
  // the last reference.
  const std::weak_ptr<locus_t> first = puppet->loci->live.front();
  puppet->begin_locus(-1, param(0.2));
  EXPECT_EQ(puppet->current_locus(), puppet->loci->live.back()) << "the newest trail is the motion's";
  // Without samples nothing fades: the replaced trail goes at once.
  puppet->step_loci(0.1);
  EXPECT_TRUE(first.expired());
  ASSERT_EQ(puppet->loci->live.size(), 1u);
  EXPECT_TRUE(puppet->loci->live.front()->sampling()) << "the default sampling time never ends";

  give_player();  // the next motion
  // The trail belonged to the replaced player. It is no longer current and has no samples left to
  // fade, so one step removes it.
  puppet->step_loci(0.1);
  EXPECT_TRUE(puppet->loci->live.empty());
}

TEST_F(PuppetTrails, NoTrailBeginsWithoutAHostOrTrailEnds) {
  puppet->host = nullptr;
  puppet->begin_locus(-1, param(0.2));
  // Not even the container for trails is made when a trail cannot begin.
  EXPECT_FALSE(puppet->loci);
  puppet->host = scene_.get();
  entry.locus.reset();
  puppet->begin_locus(-1, param(0.2));
  EXPECT_FALSE(puppet->loci);
}

class PuppetTrailFrame : public test_support::HeadlessDeviceTest {
 protected:
  static constexpr int kSize = 64;
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(kSize, kSize)); }

  // Draws one frame holding the trail alone. Its ASSERT lines return only from this function, so
  // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
  void draw(locus_t& trail, int pass, bool alternate) {
    const D3DVIEWPORT9 viewport{0, 0, kSize, kSize, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    // At distance 4 the 45 degree view is about 3.3 units high, so one unit covers about 19 of the
    // 64 pixels and the hilt at the origin lands on the centre, pixel 32.
    D3D_SetPerspective(D3DX_PI / 4, 1.0f, 0.5f, 100.0f);
    const D3DXVECTOR3 eye(0.0f, 0.0f, -4.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3D_SetView(&eye, &at, &up);
    D3D_UpdateScreenTransform();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // The view is refreshed after the viewport, projection and eye are set, because the context
    // passes its capture on to the trail.
    velkor::render::current_view.refresh_view();
    velkor::render::context_t context{&velkor::render::current_view.capture, pass, 0, false, alternate};
    trail.render(context);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  // Counts the pixels that are not black in a rectangle whose right and bottom edges are excluded.
  // Alpha is masked out, since the clear itself writes 0xff there.
  int lit(int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += (test_support::BackBufferPixel(device_, x, y) & 0x00ffffffu) != 0;
    }
    return count;
  }
};

TEST_F(PuppetTrailFrame, ASwungBladeLeavesAnArcBehindItsAttachPoint) {
  // The fade of 2 s is far longer than the 0.22 s of the swing, so even the oldest sample is still
  // nearly opaque when drawn.
  param_t param = linear(0.0, 2.0, 1.0f);
  param.color = 0xffff4000u;
  blade_t blade;
  auto trail = blade.trail(param);
  // The blade swings a quarter turn about the hilt, from pointing up to pointing right.
  for (int i = 0; i <= 10; ++i) {
    // Eleven samples, 9 degrees apart, span the quarter turn.
    const float angle = static_cast<float>(i) * (D3DX_PI / 2.0f) / 10.0f;
    blade.tip->at = {std::sin(angle), std::cos(angle), 0.0f};
    trail->sample(i == 0 ? 0.0 : 0.02);
    trail->update(0.02);
  }
  ASSERT_NO_FATAL_FAILURE(draw(*trail, 1, false));
  EXPECT_EQ(lit(0, 0, kSize, kSize), 0) << "trails draw only in pass 4";
  ASSERT_NO_FATAL_FAILURE(draw(*trail, 4, true));
  EXPECT_EQ(lit(0, 0, kSize, kSize), 0) << "nor in the alternate passes";
  ASSERT_NO_FATAL_FAILURE(draw(*trail, 4, false));
  // The swept quarter disc lies up and to the right of the hilt at the centre; nothing left of it.
  EXPECT_GT(lit(34, 12, 50, 30), 50);
  // The hilt is at pixel 32; stopping at 30 leaves a margin of two columns for the edge of the
  // trail.
  EXPECT_EQ(lit(0, 0, 30, kSize), 0);
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), 1u) << "the trail's states are restored";
}

}  // namespace
