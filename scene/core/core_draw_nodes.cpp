/*
 * Supplies two nodes for the 2D draw container and the geometry for one of them. letterbox_rects
 * turns a content rectangle into two bars in the form the letterbox constructor takes; the node
 * keeps them and clears them to opaque black on every draw. The other node puts the identity world
 * matrix back.
 */
#include "scene/core/core_draw_nodes.h"

#include <climits>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_matrix.h"

namespace velkor::core {

letterbox_t::letterbox_t(const platform::win::RECT& first, const platform::win::RECT& second)
    : draw::node_t(INT_MAX - 1, 1.0f), rects{first, second} {}

void letterbox_t::draw(const draw::bone_t&) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  D3DRECT clear[2];
  for (int i = 0; i < 2; ++i) clear[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
  device->Clear(2, clear, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 0.0f, 0);
}

restore_t::restore_t() : draw::node_t(1, 1.0f) {}

void restore_t::draw(const draw::bone_t&) { graphic::set_world_matrix(graphic::identity_matrix()); }

bool letterbox_rects(const platform::win::RECT& content, int width, int height, platform::win::RECT* first,
                     platform::win::RECT* second) {
  if (content.left <= 0 && content.top <= 0 && content.right > width && content.bottom > height) return false;
  // Side bars win over top and bottom bars. Content {160, 0, 1120, 720} in a 1280 x 720 buffer
  // gives {0, 0, 160, 720} and {1120, 0, 1280, 720}.
  if (content.left > 0) {
    *first = {0, 0, content.left, height};
    *second = {content.right, 0, width, height};
  } else if (content.top > 0) {
    *first = {0, 0, width, content.top};
    *second = {0, content.bottom, width, height};
  } else {
    *first = {0, 0, 0, 0};
    *second = {0, 0, 0, 0};
  }
  return true;
}

}  // namespace velkor::core
