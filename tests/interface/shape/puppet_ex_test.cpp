// The flat figure handle: it places its shape once, and a bobbing record makes the figure rise
// and fall while time runs.
#include "interface/shape/puppet_ex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "device/graphics/drawing/graphic_settings.h"
#include "interface/actor/actor_info.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"

namespace {

using velkor::Interface::actorinf_t;
using velkor::Interface::make_puppet_ex;

// This shape draws nothing and writes down each call, so the tests can see what a puppet_ex passes
// on and when. make_puppet_ex places the shape at construction, which is the first entry in each
// list. Later positions come from the core's advancers, which Frame drives by hand with a chosen
// time step. The test keeps its own reference to the shape and can still read the lists after the
// handle is gone.
struct RecordingShape : velkor::Interface::shape_t {
  void set_position(float x, float y) override { positions.push_back({x, y}); }
  void set_scale(float value) override { scales.push_back(value); }
  void set_opacity(double value) override { opacities.push_back(value); }

  std::vector<std::pair<float, float>> positions;
  std::vector<float> scales;
  std::vector<double> opacities;
};

actorinf_t Record(std::uint32_t flags) {
  actorinf_t record;
  std::memset(&record, 0, sizeof record);
  record.figure_kind = 'S';
  // The flags decide whether the figure bobs; 0 leaves it still.
  record.flags = flags;
  return record;
}

class ShapePuppetEx : public ::testing::Test {
 protected:
  void SetUp() override { core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr); }
  void TearDown() override {
    velkor::graphic::set_settings_links({[] { return 1.0; }, {}, nullptr});
    // The handles are locals of the tests, so they are gone before the core and its advancers.
    core_.reset();
  }
  void Frame(double elapsed, bool running) {
    velkor::inputter::state_t state;
    // Both time fields get the same step, so a test does not depend on which of them the figure
    // reads.
    state.dt = state.elapsed = elapsed;
    state.running = running;
    core_->advancers->advance_all(state);
  }

  std::shared_ptr<velkor::core::core_t> core_;
};

TEST_F(ShapePuppetEx, PlacesTheShapeOnceAndForwardsOpacity) {
  auto shape = std::make_shared<RecordingShape>();
  const auto puppet = make_puppet_ex(*core_, Record(0), shape, 100.0f, 50.0f, 1.25f, 0.5);
  ASSERT_EQ(shape->positions.size(), 1u);
  EXPECT_EQ(shape->positions[0], std::make_pair(100.0f, 50.0f));
  EXPECT_EQ(shape->scales, std::vector<float>{1.25f});
  EXPECT_EQ(shape->opacities, std::vector<double>{0.5});
  puppet->set_opacity(0.25);
  EXPECT_EQ(shape->opacities.back(), 0.25);
  Frame(0.1, true);
  EXPECT_EQ(shape->positions.size(), 1u) << "no bobbing without flag bit 2";
}

TEST_F(ShapePuppetEx, BobbingFollowsTheCosineOfTwiceTheRunningTime) {
  // An interface scale of 1.5 stretches the swing of 5 to 7.5 pixels.
  velkor::graphic::set_settings_links({[] { return 1.5; }, {}, nullptr});
  auto shape = std::make_shared<RecordingShape>();
  const auto puppet = make_puppet_ex(*core_, Record(velkor::Interface::actor_flag_bobbing), shape, 10.0f, 20.0f, 1.0f, 1.0);
  Frame(0.25, true);
  ASSERT_EQ(shape->positions.size(), 2u);
  EXPECT_EQ(shape->positions[1].first, 10.0f);
  // The phase is 2 x 0.25 = 0.5, so y is 20 + 0.8776 x 7.5, about 26.58.
  EXPECT_FLOAT_EQ(shape->positions[1].second, static_cast<float>(20.0 + std::cos(0.5) * 5.0 * 1.5));
  Frame(0.25, false);
  EXPECT_EQ(shape->positions.size(), 2u) << "still while time stands";
  Frame(0.5, true);
  // The stopped frame adds nothing: 2 x (0.25 + 0.5) is 1.5, where counting it would give 2.
  EXPECT_DOUBLE_EQ(puppet->phase, 1.5);
  EXPECT_FLOAT_EQ(shape->positions.back().second, static_cast<float>(20.0 + std::cos(1.5) * 5.0 * 1.5));
}

TEST_F(ShapePuppetEx, AGoneHandleLeavesTheAdvancers) {
  auto shape = std::make_shared<RecordingShape>();
  auto puppet = make_puppet_ex(*core_, Record(velkor::Interface::actor_flag_bobbing), shape, 0.0f, 0.0f, 1.0f, 1.0);
  puppet.reset();
  Frame(0.1, true);
  // The one position is from construction; the frame after the reset adds none.
  EXPECT_EQ(shape->positions.size(), 1u);
}

}  // namespace
