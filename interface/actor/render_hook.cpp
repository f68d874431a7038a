/*
 * Swaps the device's light and ambient colour around one figure's draw. The hook runs twice: the
 * call before the draw stores what it changes in the actor's render_saves, and the call after the
 * draw puts that back. Each saved value has its own flag, so only what was really changed is
 * restored.
 */
#include "interface/actor/render_hook.h"

#include "device/graphics/drawing/graphic_device.h"
#include "interface/actor/actor.h"
#include "interface/view/implement.h"
#include "puppet/render/render_callback_param.h"

namespace velkor::Interface {
namespace {

spotlight_state_t spotlight_of(const actor_t& actor) {
  // Any missing link between the actor and the cockpit yields a default state instead of a call
  // through an empty pointer or function.
  if (actor.view == nullptr || actor.view->cockpit_links_ptr == nullptr ||
      !actor.view->cockpit_links_ptr->spotlight_state) {
    return {};
  }
  return actor.view->cockpit_links_ptr->spotlight_state();
}

void before_draw(actor_t& actor, IDirect3DDevice9Ex& device) {
  const spotlight_state_t spotlight = spotlight_of(actor);
  if (!spotlight.active) return;
  actor_t::render_saves_t& saves = actor.render_saves;
  std::int32_t enabled = 0;
  // The light is turned off and recorded only if the query succeeds and finds it on; otherwise
  // after_draw would switch on a light that had been off. A negative index means there is no light
  // to handle.
  if (spotlight.light_index >= 0 &&
      device.GetLightEnable(static_cast<std::uint32_t>(spotlight.light_index), &enabled) >= 0 && enabled != 0) {
    device.LightEnable(static_cast<std::uint32_t>(spotlight.light_index), 0);
    saves.light = spotlight.light_index;
    saves.light_saved = true;
  }
  std::uint32_t ambient = 0;
  device.GetRenderState(D3DRS_AMBIENT, &ambient);
  // When the device already has the spotlight's ambient colour, nothing is set or saved.
  if (ambient != spotlight.ambient) {
    saves.ambient = ambient;
    saves.ambient_saved = true;
    device.SetRenderState(D3DRS_AMBIENT, spotlight.ambient);
  }
}

void after_draw(actor_t& actor, IDirect3DDevice9Ex& device) {
  actor_t::render_saves_t& saves = actor.render_saves;
  // Restoring depends on the saved flags and not on the spotlight, so the state comes back even if
  // the spotlight went off during the draw. Clearing each flag keeps a second call from restoring
  // again.
  if (saves.ambient_saved) {
    device.SetRenderState(D3DRS_AMBIENT, saves.ambient);
    saves.ambient_saved = false;
  }
  if (saves.light_saved) {
    device.LightEnable(static_cast<std::uint32_t>(saves.light), 1);
    saves.light_saved = false;
  }
}

}  // namespace

puppet::implement_t::render_callback_t make_render_hook(actor_t& actor) {
  // The actor is captured by reference, so the hook must not be called once the actor is gone.
  return [&actor](puppet::render_callback_param_t* param) {
    IDirect3DDevice9Ex* device = graphic::current_device();
    if (param == nullptr || device == nullptr) return false;
    if (param->before) {
      before_draw(actor, *device);
    } else {
      after_draw(actor, *device);
    }
    return false;
  };
}

}  // namespace velkor::Interface
