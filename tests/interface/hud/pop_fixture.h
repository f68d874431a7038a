#pragma once
// Pop-ups on a bare core: a camera that shows world (x, y) straight on a 1280 x 720 viewport (the
// world point (0, 0, z) lands at layout (640, 360)), an 8 x 6 grid whose cell (4, 3) lies at world
// x 0, a temporary program folder for the tables, and frames of the core's advancers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interface/shape/shape.h"
#include "scene/core/core.h"
#include "scene/node/frame_state.h"
#include "scene/node/pre_shared.h"
#include "scene3d/render_view.h"
#include "tests/battle/grid_fixture.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace pop_test {

// What a pop-up last asked of its shape, and how often.
class recording_shape_t final : public velkor::Interface::shape_t {
 public:
  void set_position(float new_x, float new_y) override {
    x = new_x;
    y = new_y;
    ++calls;
  }
  void set_scale(float value) override {
    scale = value;
    ++scale_calls;
    ++calls;
  }
  void set_opacity(double value) override {
    opacity = value;
    ++calls;
  }

  float x = -1.0f;
  float y = -1.0f;
  float scale = -1.0f;
  double opacity = -1.0;
  int calls = 0;
  int scale_calls = 0;
};

class PopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    velkor::battle::set_grid_size(8, 6);
    saved_view_ = velkor::render::current_view;
    velkor::render::current_view.viewport = {0, 0, 1280, 720, 0.0f, 1.0f};
    D3DXMatrixIdentity(&velkor::render::current_view.transform);
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    baseline_ = core_->owned->size();
  }
  void TearDown() override {
    core_.reset();
    velkor::render::current_view = saved_view_;
    SetProgramFolder(L"");
  }

  void Frame(double elapsed, bool running = true) {
    velkor::inputter::state_t state;
    state.running = running;
    state.dt = elapsed;
    state.elapsed = running ? elapsed : 0.0;
    core_->advancers->advance_all(state);
  }
  // The nodes the test added to the core's owner list, oldest first.
  std::size_t Live() const { return core_->owned->size() - baseline_; }
  const velkor::suicider::node_t* Added(std::size_t index) const {
    return core_->owned->nodes.at(baseline_ + index).get();
  }
  void ClearAdded() {
    while (Live() > 0) core_->owned->nodes.back()->suicide();
  }

  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  battle_test::GridSizeGuard grid_;
  velkor::render::view_t saved_view_;
  std::shared_ptr<velkor::core::core_t> core_;
  std::size_t baseline_ = 0;
};

}  // namespace pop_test
