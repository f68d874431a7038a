/*
 * Plays the strengthening effect in one of three ways: sounds in battle, lights under the camp's
 * own 3D camera, or lights under the fixed effect camera. Both light paths find their world
 * position by unprojecting one fixed virtual point through whatever the device holds at that
 * moment, so the camera must be set first.
 */
#include "camp/effects/buildup_effect.h"

#include "battle_records/bt_config.h"
#include "camp/draw/device_state_guards.h"
#include "camp/effects/effect_camera.h"
#include "camp/effects/effects_node.h"
#include "camp/effects/solid_flash.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/sprite/scene_layers.h"
#include "effect/library/auras/upper.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_state.h"

namespace velkor::camp {
namespace {

constexpr int32_t kSizeConfig = 72;
constexpr double kDefaultSize = 5.0;
constexpr float kPointX = 1184.0f;
constexpr float kPointY = 684.0f;
constexpr float kPointDepth = 0.9f;
constexpr double kNodeSeconds = 10.0;
constexpr const char* kBattleSounds[] = {"ef064", "ef109", "ef802"};

float size_base() {
  // Read from the configuration once, on the first call. The default gives 5.0 * 0.4 = 2.0, which
  // play() scales by 0.15 to a size of 0.3.
  static const float base = static_cast<float>(get_config_real(kSizeConfig, kDefaultSize) * 0.4);
  return base;
}

// The point under the virtual point with the device's current viewport and transforms.
bool unproject_with_device(D3DXVECTOR3& out) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return false;
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX projection;
  D3DXMATRIX view;
  // One failed read is enough to give up; `out` is then untouched and the caller launches nothing.
  if (FAILED(device->GetViewport(&viewport)) || FAILED(device->GetTransform(D3DTS_PROJECTION, &projection)) ||
      FAILED(device->GetTransform(D3DTS_VIEW, &view)))
    return false;
  out = unproject_virtual_point(kPointX, kPointY, kPointDepth, viewport, projection, view);
  return true;
}

}  // namespace

D3DXVECTOR3 unproject_virtual_point(float x, float y, float depth, const D3DVIEWPORT9& viewport,
                                    const D3DXMATRIX& projection, const D3DXMATRIX& view) {
  // With scale 1.5 and offsets 0, the virtual point (1184, 684) becomes window point (1776, 1026).
  const D3DXVECTOR3 window(x * g_SceneScreenScale + g_SceneScreenOffsetX, y * g_SceneScreenScale + g_SceneScreenOffsetY,
                           depth);
  D3DXVECTOR3 world(0.0f, 0.0f, 0.0f);
  // The null world matrix counts as identity, so the result is in world space.
  D3DXVec3Unproject(&world, &window, &viewport, &projection, &view, nullptr);
  return world;
}

void launch_strengthening_effect(const D3DXVECTOR3& position, float size) {
  // Red (0xC8C83232) first, then orange (0xC8C85032); each rises 1.0 on layer 5 with its sounds.
  efEffect::SpawnUpperRed(position, size);
  efEffect::SpawnUpperOrange(position, size);
}

void buildup_effect_t::play(system_t& scene) {
  // Comes before the battle test, so the flash is made in battle too.
  make_solid_flash(scene);
  data::io_t* io = scene.io();
  if (io != nullptr && io->in_battle()) {
    for (const char* name : kBattleSounds) play_sound(name);
    return;
  }
  const float size = size_base() * 0.15f;
  D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
  // A null io counts as having no 3D scene and falls through to the effects node.
  if (core::has_3d_t* holder = io != nullptr ? io->get_has_3d() : nullptr) {
    // The camp's own camera: its scene draws and updates the effects.
    viewport_guard_t viewport_saved;
    transform_guard_t projection_saved(D3DTS_PROJECTION);
    transform_guard_t view_saved(D3DTS_VIEW);
    transform_guard_t world_saved(D3DTS_WORLD);
    // Has to precede the unprojection, which reads the device's transforms. The guards above
    // restore the viewport and all three transforms on return.
    if (holder->state != nullptr && graphic::current_device() != nullptr) holder->state->apply();
    if (unproject_with_device(position)) launch_strengthening_effect(position, size);
    return;
  }
  // The launched lights need this node to update and draw them, as no 3D scene does so here.
  ensure_effects_node(scene, kNodeSeconds);
  // The callback runs before this call returns, so holding `position` by reference is sound.
  with_effect_camera([&position, size] {
    if (unproject_with_device(position)) launch_strengthening_effect(position, size);
  });
}

}  // namespace velkor::camp
