// The 3D scene node on a core: attaching, the camera step, the overlay lines, functions after the
// render, and the pass sequence with the core's 2D layers between the passes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/graphics/drawing/graphic_blend.h"
#include "device/graphics/drawing/graphic_device.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "scene/core/core.h"
#include "scene/node/draw.h"
#include "scene/process/process.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

using velkor::core::has_3d_t;
using velkor::graphic::raw_camera_t;

// A game mode with a 3D part: a core, the node beside it, activated.
struct Mode3d {
  // The core comes first because the node is built on its address, and activation comes last, when
  // the node is already in the core's has_3d and the token in its life list.
  Mode3d() {
    core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    node = std::make_unique<has_3d_t>(core.get());
    core->has_3d = node.get();
    token = std::make_shared<int>(1);
    core->life->tokens.push_back(token);
    core->activate();
  }
  // The node was given the core's raw address and so goes first. Without these resets the token,
  // declared last, would be destroyed before both.
  ~Mode3d() {
    node.reset();
    core.reset();
  }
  std::shared_ptr<velkor::core::core_t> core;
  std::unique_ptr<has_3d_t> node;
  std::shared_ptr<int> token;
};

// Records the passes it sees and, with a device, the blend in force.
class PassRecorder : public velkor::render::node_t {
 public:
  PassRecorder(std::vector<std::string>* log, std::string name, float depth = 1.0f) : log(log), name(std::move(name)) {
    this->depth = depth;
  }
  void pre_render(const velkor::render::view_capture_t&) override { log->push_back("pre " + name); }
  void render(velkor::render::context_t& context) override {
    log->push_back(name + " pass " + std::to_string(context.pass));
    contexts.push_back(context);
    // Without a device the two blend lists stay empty, so tests that have none can use the same
    // recorder.
    if (velkor::graphic::current_device() != nullptr) {
      blends.push_back(velkor::graphic::capture_blend_ex()->preset);
      uint32_t alpha_blend = 0;
      velkor::graphic::current_device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &alpha_blend);
      alpha_blending.push_back(alpha_blend != 0);
    }
    // Runs after the states are recorded, so an action may change them without altering what was
    // noted for its pass.
    if (action) action(context);
  }
  std::vector<std::string>* log;
  std::string name;
  std::vector<velkor::render::context_t> contexts;
  std::vector<int> blends;
  std::vector<bool> alpha_blending;
  std::function<void(velkor::render::context_t&)> action;
};

// The sign of the priority picks the layer in these tests: -5 is drawn between passes 1 and 2, and
// 5 after pass 7.
class LayerRecorder : public velkor::draw::node_t {
 public:
  LayerRecorder(int priority, std::vector<std::string>* log, std::string name)
      : velkor::draw::node_t(priority, 0.0f), log(log), name(std::move(name)) {}
  void prepare(const velkor::draw::bone_t&) override { log->push_back("prepare " + name); }
  void draw(const velkor::draw::bone_t&) override {
    log->push_back("draw " + name);
    if (action) action();
  }
  std::vector<std::string>* log;
  std::string name;
  std::function<void()> action;
};

class Has3dTest : public ::testing::Test {
 protected:
  scene_test::ScopedFakes fakes_;
};

TEST_F(Has3dTest, AttachRegistersTheNodeWithItsPrioritiesInTheCore) {
  Mode3d mode;
  auto& implement = *mode.node->implement;
  EXPECT_EQ(implement.core, mode.core.get());
  // One step inside each end of the int range, 2147483647 and -2147483648, which leaves a single
  // value beyond each.
  EXPECT_EQ(implement.velkor::advancer::node_t::priority, 2147483646);
  EXPECT_EQ(implement.velkor::inputter::node_t::priority, -2147483647);
  // Compares addresses taken from weak references; an expired entry locks to null and so cannot
  // match the node.
  auto listed = [&](auto& list, const void* node) {
    for (auto& entry : list) {
      if (entry.lock().get() == node) return true;
    }
    return false;
  };
  // The node has several bases, which can lie at different addresses. The casts pick the base that
  // the list stores, since addresses compared as const void* could otherwise differ for the same
  // object.
  EXPECT_TRUE(listed(mode.core->advancers->list, static_cast<velkor::advancer::node_t*>(&implement)));
  EXPECT_TRUE(listed(mode.core->inputs->list, static_cast<velkor::inputter::node_t*>(&implement)));
  EXPECT_TRUE(listed(mode.core->debug->implement->text->suppliers, static_cast<velkor::debugdraw::supplier_t*>(&implement)));
  EXPECT_EQ(mode.node->state, &implement.render_state);
  EXPECT_EQ(mode.node->renders, &implement.renders);
  EXPECT_EQ(mode.node->shadows, &implement.shadows);
}

TEST_F(Has3dTest, CameraMovesByTheFrameTimeAlsoWhileTheModeIsHeld) {
  Mode3d mode;
  CProcess process("Battle");
  mode.core->state->skip_once = false;
  velkor::render_state_t& state = *mode.node->state;
  state.data->current.camera = raw_camera_t{};
  // Factor 9 covers a tenth of the remaining way in a frame of 1/60 s: from 0 to 10 at first, then
  // 90 / 10 more, to 19. The second step passes false and the camera moves all the same.
  state.set_camera(std::make_shared<raw_camera_t>(raw_camera_t{100, 0, 0, 0, 0, 0}), raw_camera_t{9, 9, 9, 9, 9, 9});
  mode.core->advance_step(&process, true, 1.0 / 60);
  EXPECT_FLOAT_EQ(state.data->current.camera.targetX, 10.0f);
  mode.core->advance_step(&process, false, 1.0 / 60);
  EXPECT_FLOAT_EQ(state.data->current.camera.targetX, 19.0f);
}

TEST_F(Has3dTest, OverlayLinesShowTheCameraAndThePerspectiveInDegrees) {
  Mode3d mode;
  auto& implement = *mode.node->implement;
  SFieldSetting& current = mode.node->state->data->current;
  // With yaw and pitch 0 the eye lies straight behind the target on z: 3 - 10 = -7, the last Orth
  // number. The field of view is kept in radians, and 0.5 * 180 / pi gives the 28.647890 shown.
  current.camera = raw_camera_t{1, 2, 3, 0, 0, 10};
  current.perspective = _FLDPERS{0.5f, 1.5f, 1.0f, 2000.0f};
  EXPECT_STREQ(implement.line(0),
               "At(1.000000,2.000000,3.000000)  Axis:0.000000 Angle:0.000000 Dis:10.000000  "
               "Orth(1.000000,2.000000,-7.000000)");
  EXPECT_STREQ(implement.line(1), "Fov:28.647890 Aspect:1.500000 Near:1.000000 Far:2000.000000");
  EXPECT_EQ(implement.line(2), nullptr);
}

TEST_F(Has3dTest, FunctionsAfterTheRenderRunOnceNewestFirst) {
  Mode3d mode;
  std::vector<int> ran;
  mode.node->after_render([&] { ran.push_back(1); });
  // An empty function is accepted and skipped: the draw below neither throws nor counts it.
  mode.node->after_render(std::function<void()>());
  mode.node->after_render([&] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty());
  CProcess process("Battle");
  mode.core->draw_step(&process);
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
  mode.core->draw_step(&process);
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_FALSE(mode.node->rendered);
  // Still waiting when the mode ends: they run then.
  mode.node->after_render([&] { ran.push_back(3); });
  // Reset by hand because ran is declared after mode and is destroyed before it; the waiting
  // function writes to ran and has to run while it exists.
  mode.node.reset();
  EXPECT_EQ(ran.back(), 3);
}

TEST_F(Has3dTest, AFailingFunctionLeavesRenderAndTheOlderOnesStillRun) {
  Mode3d mode;
  std::vector<int> ran;
  mode.node->after_render([&] { ran.push_back(1); });
  mode.node->after_render([] { throw std::runtime_error("restore failed"); });
  mode.node->after_render([&] { ran.push_back(3); });
  // The newest function, 3, runs, the next throws, and 1 still runs before the exception leaves
  // render, so one failure does not lose the older functions.
  EXPECT_THROW(mode.node->render([] {}, [](has_3d_t::LAYER) {}), std::runtime_error);
  EXPECT_EQ(ran, (std::vector<int>{3, 1}));
  EXPECT_FALSE(mode.node->rendered);
  // A render without its layer function fails when the back layer is due.
  EXPECT_THROW(mode.node->render([] {}, std::function<void(has_3d_t::LAYER)>()), std::bad_function_call);
}

TEST_F(Has3dTest, RenderNodesSeeTheEightPassesWithTheBackLayerAfterPassOne) {
  Mode3d mode;
  std::vector<std::string> log;
  auto recorder = std::make_shared<PassRecorder>(&log, "node");
  mode.node->renders->insert(recorder);
  auto back = std::make_shared<LayerRecorder>(-5, &log, "back");
  auto front = std::make_shared<LayerRecorder>(5, &log, "front");
  mode.core->draws->insert(back);
  mode.core->draws->insert(front);
  CProcess process("Battle");
  EXPECT_TRUE(mode.core->draw_step(&process));
  // Everything is prepared before anything is drawn: the node's pre_render, then both layers,
  // including the front one that is drawn last.
  const std::vector<std::string> expected = {
      "pre node",    "prepare back", "prepare front", "node pass 0", "node pass 1", "draw back",   "node pass 2",
      "node pass 3", "node pass 4",  "node pass 5",   "node pass 6", "node pass 7", "draw front",
  };
  EXPECT_EQ(log, expected);
  ASSERT_EQ(recorder->contexts.size(), 8u);
  EXPECT_EQ(recorder->contexts[0].stamp, 1);
  EXPECT_FALSE(recorder->contexts[3].alternate);
  // The context points at the shared view capture; a recorded context therefore shows the view as
  // it is now, not as it was in its pass.
  EXPECT_EQ(recorder->contexts[3].view, &velkor::render::current_view.capture);
  mode.core->draw_step(&process);
  EXPECT_EQ(recorder->contexts.back().stamp, 2);
}

TEST_F(Has3dTest, DeeperNodesRenderFirstWhicheverWasInsertedFirst) {
  for (bool deep_first : {true, false}) {
    Mode3d mode;
    std::vector<std::string> log;
    auto deep = std::make_shared<PassRecorder>(&log, "deep", 2.0f);
    auto shallow = std::make_shared<PassRecorder>(&log, "shallow", 1.0f);
    if (deep_first) {
      mode.node->renders->insert(deep);
      mode.node->renders->insert(shallow);
    } else {
      mode.node->renders->insert(shallow);
      mode.node->renders->insert(deep);
    }
    // Calls one pass directly, without a whole render, so no pre_render entries get into the log.
    mode.node->implement->render_pass(3);
    EXPECT_EQ(log, (std::vector<std::string>{"deep pass 3", "shallow pass 3"})) << deep_first;
  }
}

class Has3dDeviceTest : public test_support::HeadlessDeviceTest {
 protected:
  scene_test::ScopedFakes fakes_;
};

TEST_F(Has3dDeviceTest, EachPassDrawsWithItsBlendAndTheStatesComeBack) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
  Mode3d mode;
  std::vector<std::string> log;
  auto recorder = std::make_shared<PassRecorder>(&log, "node");
  mode.node->renders->insert(recorder);
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  const int blend_before = velkor::graphic::capture_blend_ex()->preset;
  CProcess process("Battle");
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  mode.core->draw_step(&process);
  device_->EndScene();
  // Pass 0 keeps the blend in force, pass 1 is opaque.
  EXPECT_EQ(recorder->blends, (std::vector<int>{blend_before, 1, 5, 3, 1, 2, 1, 1}));
  // Presets alone do not tell the passes apart: 1, 4, 6 and 7 all have preset 1, but alpha
  // blending is off in pass 1 alone.
  EXPECT_EQ(recorder->alpha_blending, (std::vector<bool>{true, false, true, true, true, true, true, true}));
  EXPECT_EQ(Render(D3DRS_LIGHTING), 0u);
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(Sampler(0, D3DSAMP_MIPFILTER), static_cast<uint32_t>(D3DTEXF_POINT));
  EXPECT_EQ(velkor::graphic::capture_blend_ex()->preset, blend_before);
}

TEST_F(Has3dDeviceTest, ViewSerialChangesOnlyWithTheView) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
  velkor::render_state_t state;
  state.data->current.camera = raw_camera_t{0, 0, 0, 0, 0, 10};
  state.data->current.perspective = _FLDPERS{1.0f, 1.0f, 1.0f, 100.0f};
  auto& view = velkor::render::current_view;
  state.apply();
  view.refresh_view();
  const int serial = view.serial;
  EXPECT_NE(serial, 0);
  EXPECT_FLOAT_EQ(view.dis, 10.0f);
  EXPECT_FLOAT_EQ(view.forward.z, 1.0f);
  state.apply();
  view.refresh_view();
  EXPECT_EQ(view.serial, serial);
  state.data->current.camera.yaw = 0.5f;
  state.apply();
  view.refresh_view();
  EXPECT_NE(view.serial, serial);
  EXPECT_FLOAT_EQ(view.axis, 0.5f);

  const D3DXVECTOR3 same(1, 1, 1), up(0, 1, 0);
  // Eye and target coincide, so no direction can be derived from them; the view then reports
  // distance 0 and an angle of pi / 2.
  D3D_SetView(&same, &same, &up);
  view.serial = -1;  // the next change would reach 0
  view.refresh_view();
  EXPECT_EQ(view.serial, 1);
  EXPECT_EQ(view.dis, 0.0f);
  EXPECT_EQ(view.angle, 1.5707964f);
}

// The field order and size must match the vertex format set in fill_rect, position with rhw and
// then diffuse colour, because the device reads the array as raw memory.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
};

// Sets no blend state, so the quad is drawn with whatever blend the running pass or layer has in
// force.
void fill_rect(float left, float top, float right, float bottom, uint32_t colour) {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  device->SetTexture(0, nullptr);
  // With SELECTARG2 the stage passes its second argument, the vertex colour by default, through
  // unchanged.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift makes a quad from
  // 0 to 32 run from -0.5 to 31.5 and cover exactly pixels 0 to 31.
  const ScreenVertex quad[4] = {{left - 0.5f, top - 0.5f, 0.5f, 1.0f, colour},
                                {right - 0.5f, top - 0.5f, 0.5f, 1.0f, colour},
                                {left - 0.5f, bottom - 0.5f, 0.5f, 1.0f, colour},
                                {right - 0.5f, bottom - 0.5f, 0.5f, 1.0f, colour}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

TEST_F(Has3dDeviceTest, BackLayerLiesUnderThePassTwoMultiplyAndTheFrontLayerAboveAll) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
  Mode3d mode;
  std::vector<std::string> log;
  // Pre-transformed quads in back-buffer pixels: the whole picture and its top half.
  auto back = std::make_shared<LayerRecorder>(-5, &log, "back");
  back->action = [] { fill_rect(0, 0, 32, 32, 0xFFF0F0F0); };
  auto front = std::make_shared<LayerRecorder>(5, &log, "front");
  front->action = [] { fill_rect(0, 0, 32, 16, 0xFF204060); };
  mode.core->draws->insert(back);
  mode.core->draws->insert(front);
  auto multiply = std::make_shared<PassRecorder>(&log, "multiply");
  multiply->action = [](velkor::render::context_t& context) {
    // The action runs in each of the eight passes; drawing in pass 2 alone puts the multiply right
    // after the back layer.
    if (context.pass == 2) {
      // The left half of the back buffer, in its own pixels.
      velkor::graphic::current_device()->SetRenderState(D3DRS_LIGHTING, 0);
      fill_rect(0, 0, 16, 32, 0xFF808080);
    }
  };
  mode.node->renders->insert(multiply);
  // The core's clear names a stencil that this D16 buffer lacks.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  CProcess process("Battle");
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  mode.core->draw_step(&process);
  device_->EndScene();
  // The lower left shows back times multiply: 0xF0 * 0x80 / 255 is 240 * 128 / 255, about 120 or
  // 0x78, with 2 allowed for rounding. The lower right keeps the back colour, and the front layer
  // hides both in the top half.
  const uint32_t multiplied = test_support::BackBufferPixel(device_, 4, 28);
  EXPECT_NEAR(static_cast<int>(multiplied & 0xFF), 0x78, 2) << std::hex << multiplied;
  EXPECT_EQ(test_support::BackBufferPixel(device_, 28, 28), 0xFFF0F0F0u);
  EXPECT_EQ(test_support::BackBufferPixel(device_, 4, 4), 0xFF204060u);
  EXPECT_EQ(test_support::BackBufferPixel(device_, 28, 4), 0xFF204060u);
}

}  // namespace
