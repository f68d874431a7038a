#pragma once
// The 3D scene's main pass as a frame runs it, for headless frame tests: the render nodes'
// pre-render hooks, their main pass, then the models' pass drawing. The caller has begun the
// scene and set the camera.
#include "model/instance/model_pass.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"

namespace test_support {

inline void DrawSceneMainPass(velkor::core::has_3d_t& scene) {
  velkor::render::current_view.refresh_view();
  scene.renders->pre_render_all(velkor::render::current_view.capture);
  velkor::render::context_t context{&velkor::render::current_view.capture, 1, 0, false, false};
  scene.renders->render(context);
  DrawModelsPass(1, 0, 1, nullptr);
}

}  // namespace test_support
