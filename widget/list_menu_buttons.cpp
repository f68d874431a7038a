/*
 * Draws the image buttons around a list menu and times their presses. A draw turns the button's
 * state into an image, a screen quad and a hit rectangle, and the pointer test reads the rectangle
 * left by the last draw, so input acts on what was drawn. The traits supply the anchor point and,
 * for the paging buttons, decide when a held press fires, with their timing in a storage block
 * that can outlive a button. NaN marks a rectangle that is not set, and infinity a deadline that
 * is not running.
 */
#include "widget/list_menu_buttons.h"

#include <cmath>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/input/input_application.h"
#include "menu2/frame_appearance.h"
#include "platform/clock/elapsed_time.h"
#include "widget/widget_links.h"

namespace velkor::widget::menu {
namespace {

double RepeatDelay() {
  DIApplication* input = DIApplication::Instance();
  return input != nullptr ? input->snapshot().repeat_delay : 0.5;
}
double RepeatInterval() {
  DIApplication* input = DIApplication::Instance();
  return input != nullptr ? input->snapshot().repeat_interval : 0.05;
}

// Left and top edges count as inside, right and bottom do not, so two rectangles sharing an edge
// never both match. A NaN pointer fails every comparison.
bool HalfOpen(const float r[4], float x, float y) {
  return !std::isnan(r[0]) && r[0] <= x && x < r[2] && r[1] <= y && y < r[3];
}

}  // namespace

D3DXVECTOR2 close_traits_t::anchor(menu2::CMenu2& grid, const float area[4]) {
  D3DXVECTOR2 a(area[2], area[1]);
  // Screen y grows downward, so the smaller value is the higher one: a header at 80 over an area
  // starting at 100 anchors the button at 80.
  if (grid.header_cell_size[1] > 0 && grid.HasLineHeaders()) {
    const float header_top = grid.header_origin[1];
    if (header_top < a.y) a.y = header_top;
  }
  return a;
}

// A null storage is replaced by a fresh one, so the other methods use `store` without a check.
aux_button_t::repeatable_traits_t::repeatable_traits_t(std::shared_ptr<storage_t> storage)
    : store(storage ? std::move(storage) : std::make_shared<storage_t>()) {}

// The press itself never fires. Its deadline splits the two outcomes: a release up to it is a
// click, a hold past it starts repeating.
bool aux_button_t::repeatable_traits_t::press() {
  store->repeating = false;
  store->deadline = GetElapsedTime() + RepeatDelay();
  return false;
}

std::pair<bool, bool> aux_button_t::repeatable_traits_t::hold(bool inside) {
  const double now = GetElapsedTime();
  if (!inside) {
    // Marking the hold as repeating means a later release no longer counts as a click, and the new
    // deadline makes a returning pointer wait the full delay again.
    store->repeating = true;
    store->deadline = now + RepeatDelay();
    return {false, false};
  }
  if (now > store->deadline) {
    // Read before it is overwritten: an unbroken hold pressed at 10.0 with a delay of 0.5 first
    // fires after 10.5 and reports false, then reports true for each further fire.
    const bool was_repeating = store->repeating;
    store->repeating = true;
    // Counted from now and not from the old deadline, so a slow frame causes one fire and no burst
    // to catch up.
    store->deadline = now + RepeatInterval();
    return {true, was_repeating};
  }
  return {false, false};
}

bool aux_button_t::repeatable_traits_t::release(bool inside) {
  const bool fire = inside && !store->repeating && GetElapsedTime() <= store->deadline;
  store->deadline = std::numeric_limits<double>::infinity();
  store->repeating = false;
  return fire;
}

void aux_button_t::repeatable_traits_t::reset() {
  store->value = -1;
  store->deadline = std::numeric_limits<double>::infinity();
  store->repeating = false;
}

static float MiddleRounded(const float area[4]) {
  if (area[1] == area[3]) return area[1];
  return area[1] + std::nearbyint((area[3] - area[1]) / 2);
}

D3DXVECTOR2 left_traits_t::anchor(menu2::CMenu2&, const float area[4]) { return {area[0], MiddleRounded(area)}; }
D3DXVECTOR2 right_traits_t::anchor(menu2::CMenu2&, const float area[4]) { return {area[2], MiddleRounded(area)}; }

std::shared_ptr<repeat_storage_t> get_repeat_storage(const std::weak_ptr<repeat_storage_t>& storage) {
  // Locks once and keeps the result, so the storage cannot expire between test and use. The weak
  // reference is not updated here; the caller has to do that for a fresh storage.
  if (auto held = storage.lock()) return held;
  return std::make_shared<repeat_storage_t>();
}

// An unset hit rectangle counts as hit while the left button is down. This covers a button shown
// again while pressed, since draw() fills the rectangle only in the normal state.
bool aux_button_t::inside(float x, float y, bool left_down) const {
  if (HalfOpen(hit_rect, x, y) || (std::isnan(hit_rect[0]) && left_down)) return true;
  return extra_area != nullptr && HalfOpen(extra_area->placed, x, y);
}

void aux_button_t::hide() {
  // Both parts are needed: a button whose image could not be shown has no entry but still a shown
  // state to forget.
  if (shown_entry == nullptr && shown_state < 0) return;
  shown_entry = nullptr;
  shown_state = -1;
  anchor[0] = FLT_MAX;
  hit_rect[0] = quad[0] = kNone;
  if (extra_area) extra_area->placed[0] = kNone;
  cursor_request.reset();
}

void aux_button_t::draw(menu2::CMenu2& grid, bool visible, int font_size) {
  if (!visible) {
    hide();
    return;
  }
  if (state != shown_state) {
    shown_state = state;
    // Missing images fall back step by step: pressed to hover to normal, and hover or
    // pressed-outside straight to normal.
    int pick = std::clamp(state, 0, 3);
    if (pick == 2 && !images[2].texture) pick = 1;
    if ((pick == 1 || pick == 3) && !images[static_cast<size_t>(pick)].texture) pick = 0;
    const image_entry_t& entry = images[static_cast<size_t>(pick)];
    shown_entry = nullptr;
    if (entry.texture && entry.record != nullptr) {
      entry.texture->prepare();
      const D3DTexture* loaded = entry.texture->ready() ? entry.texture->get() : nullptr;
      if (loaded != nullptr && loaded->texWidth != 0 && loaded->texHeight != 0) {
        const imageinf_t& r = *entry.record;
        // An unset right or bottom edge means the image's own edge. Texture coordinates divide by
        // the texture size instead, as it may be larger: a 100 wide image in a 128 wide texture
        // ends at u = 0.78.
        const float right = std::isnan(r.right) ? static_cast<float>(loaded->imageWidth) : r.right;
        const float bottom = std::isnan(r.bottom) ? static_cast<float>(loaded->imageHeight) : r.bottom;
        const float w = right - r.left, h = bottom - r.top;
        const float ax = std::isnan(r.anchor_x) ? -w / 2 : r.anchor_x;
        const float ay = std::isnan(r.anchor_y) ? -h / 2 : r.anchor_y;
        quad[0] = ax, quad[1] = ay, quad[2] = ax + w, quad[3] = ay + h;
        const float tw = static_cast<float>(loaded->texWidth), th = static_cast<float>(loaded->texHeight);
        const float u[4] = {r.left / tw, right / tw, right / tw, r.left / tw};
        const float v[4] = {r.top / th, r.top / th, bottom / th, bottom / th};
        for (int i = 0; i < 4; ++i) vertices[static_cast<size_t>(i)] = {0, 0, 0, 1.0f, 0xFFFFFFFFu, u[i], v[i]};
        shown_entry = &entry;
        // No real anchor equals FLT_MAX, so the vertices are placed again for the new quad.
        anchor[0] = FLT_MAX;
      }
    }
    if (state == 1 || state == 2) {
      if (!cursor_request) cursor_request = request_cursor(2);
    } else {
      cursor_request.reset();
    }
  }
  if (shown_entry == nullptr) return;
  grid.RunPending();
  const float* area = grid.GetScrollArea();
  const D3DXVECTOR2 a = traits->anchor(grid, area);
  const float s = menu2::MenuDisplayScale();
  if (a.x != anchor[0] || a.y != anchor[1]) {
    anchor[0] = a.x;
    anchor[1] = a.y;
    const float xs[4] = {quad[0], quad[2], quad[2], quad[0]};
    const float ys[4] = {quad[1], quad[1], quad[3], quad[3]};
    for (size_t i = 0; i < 4; ++i) {
      // Direct3D 9 puts pixel centres at whole coordinates; the half pixel shift lines texels up
      // with pixels.
      vertices[i].x = a.x + xs[i] * s - 0.5f;
      vertices[i].y = a.y + ys[i] * s - 0.5f;
    }
  }
  // The hit rectangle follows the normal image only, so a hover or pressed image of another size
  // cannot push the pointer in and out of the button.
  if (state == 0) {
    hit_rect[0] = vertices[0].x, hit_rect[1] = vertices[0].y, hit_rect[2] = vertices[2].x, hit_rect[3] = vertices[2].y;
    if (extra_area) {
      const float base_x = extra_area->from_right ? area[2] : area[0];
      const float base_y = extra_area->from_bottom ? area[3] : area[1];
      // With row units, a font size of 20 at scale 1 makes one x unit 10 pixels, so a local x of 3
      // lies 30 pixels from its base edge.
      const float ux = extra_area->row_units ? font_size * s * 0.5f : s;
      const float uy = extra_area->row_units ? grid.explicit_cell_size[1] : s;
      for (int i = 0; i < 4; ++i) {
        extra_area->placed[i] = extra_area->local[i] * (i % 2 == 0 ? ux : uy) + (i % 2 == 0 ? base_x : base_y) - 0.5f;
      }
    }
  }
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  graphic::filter_guard_t filter(D3DTEXF_LINEAR);
  graphic::texture_guard_t texture;
  // Transformed position, diffuse colour and one texture coordinate pair, which must match the
  // layout of the vertices filled above.
  graphic::fvf_guard_t fvf(0x144);
  device->SetTexture(0, shown_entry->texture->device_texture());
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices.data(), sizeof(detail::textured_vertex_t));
}

}  // namespace velkor::widget::menu
