#include "scene3d/field_frame.h"

#include <cstdint>

#include "device/graphics/application/d3d_application.h"
#include "model/field/field_render_state.h"
#include "model/instance/model_pass.h"

namespace velkor::core {
namespace {

// The stages of a field frame in the renderer's order.
constexpr int kStages[] = {1, 5, 8, 12, 6, 14, 9, 10, 13, 11};

int call_hook(int stage) {
  const FieldRenderHook hook = FieldRenderState().hook;
  return hook != nullptr ? hook(stage, 0, nullptr) : 1;
}

}  // namespace

void draw_field_frame(D3DTexture*, const SFieldSetting*, const platform::win::RECT*, CFieldMap* map) {
  // The opaque models and the stage calls only, until the full field renderer is in.
  DrawModelsPass(1, kEverySublayer, 9, map);
  for (const int stage : kStages) {
    if (call_hook(stage) == 0) break;
  }
  call_hook(15);
}

const platform::win::RECT& screen_rect() {
  static const platform::win::RECT rect = [] {
    if (g_D3DApplication != nullptr && g_D3DApplication->device) {
      return platform::win::RECT{0, 0, static_cast<int32_t>(g_D3DApplication->present.BackBufferWidth),
                  static_cast<int32_t>(g_D3DApplication->present.BackBufferHeight)};
    }
    return platform::win::RECT{0, 0, 1280, 720};
  }();
  return rect;
}

}  // namespace velkor::core
