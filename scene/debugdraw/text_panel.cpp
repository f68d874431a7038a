// The overlay's text panel: a half-transparent black band at the bottom of the picture, 14
// pixels per line, with green text drawn from the bottom up.
#include <algorithm>
#include <cstring>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/text/d3d_font.h"
#include "scene/debugdraw/debug_overlay.h"
#include "scene/links/scene_links.h"

namespace velkor::debugdraw {
namespace {

constexpr uint32_t kPanelColour = 0x80000000;
constexpr uint32_t kTextColour = 0xff00ff00;
constexpr int kLineHeight = 14;
constexpr int kFontHeight = 13;

}  // namespace

text_draw_t::text_draw_t(draw::container_t* draws) : draw::node_t(0, 0.0f), draws(draws) {
  const platform::win::RECT content = scene_links::shell().content_rect();
  // Direct3D 9 has pixel centres at whole coordinates, so shifting by half a pixel puts the
  // panel's edges between pixels. The corners run round the rectangle from top left, as the
  // triangle fan needs. Afterwards draw changes only the y of the first two.
  const float left = static_cast<float>(content.left) - 0.5f;
  const float top = static_cast<float>(content.top) - 0.5f;
  const float right = static_cast<float>(content.right) - 0.5f;
  const float bottom = static_cast<float>(content.bottom) - 0.5f;
  panel[0] = {left, top, 0.0f, 1.0f, kPanelColour};
  panel[1] = {right, top, 0.0f, 1.0f, kPanelColour};
  panel[2] = {right, bottom, 0.0f, 1.0f, kPanelColour};
  panel[3] = {left, bottom, 0.0f, 1.0f, kPanelColour};
}

text_draw_t::~text_draw_t() { release_font(); }

void text_draw_t::release_font() {
  if (font == nullptr) return;
  font->Release();
  font = nullptr;
}

// This needs an object already owned by a shared pointer, so it cannot be called from the
// constructor.
void text_draw_t::show() { draws->insert(shared_from_this()); }

void text_draw_t::hide() {
  draws->remove(this);
  height = 0;
  // Swapping with an empty vector frees the storage, which clear() would keep, and drops pointers
  // into supplier text.
  std::vector<const char*>().swap(texts);
  release_font();
}

void text_draw_t::add_supplier(const std::shared_ptr<supplier_t>& supplier) {
  // Dead entries are removed here only; draw merely skips them. A null supplier therefore does
  // nothing but tidy the list.
  std::erase_if(suppliers, [](const std::weak_ptr<supplier_t>& entry) { return entry.expired(); });
  if (supplier) suppliers.push_back(supplier);
}

void text_draw_t::draw(const draw::bone_t&) {
  if (suppliers.empty()) {
    height = 0;
    return;
  }
  texts.clear();
  // The collected lines point into storage of their suppliers, so these references keep the
  // suppliers alive until the text has been drawn.
  std::vector<std::shared_ptr<supplier_t>> alive;
  alive.reserve(suppliers.size());
  for (const auto& weak : suppliers) {
    auto supplier = weak.lock();
    if (!supplier) continue;
    for (unsigned index = 0;; ++index) {
      const char* line = supplier->line(index);
      if (line == nullptr) break;
      // Empty lines take no row in the panel, but the supplier is still asked for its next index.
      if (line[0] != '\0') texts.push_back(line);
    }
    alive.push_back(std::move(supplier));
  }
  if (texts.empty()) return;

  const platform::win::RECT content = scene_links::shell().content_rect();
  const int lines = static_cast<int>(texts.size());
  // With the bottom at 600 and three lines this is 600 - 42 - 1.5 = 556.5, one pixel higher than
  // the rows themselves reach.
  const float top = static_cast<float>(content.bottom - kLineHeight * lines) - 1.5f;
  panel[0].y = top;
  panel[1].y = top;
  if (IDirect3DDevice9Ex* device = graphic::current_device()) {
    graphic::texture_guard_t texture;
    graphic::fvf_guard_t format(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, panel, sizeof(panel_vertex_t));
  }

  // The font is made at the first draw that has text and kept until the panel is hidden. If
  // creation fails, the panel stays without text and the next draw tries again.
  if (font == nullptr) {
    D3DFont::SDescription description = scene_links::shell().default_font();
    description.logFont.lfHeight = kFontHeight;
    if (FAILED(CreateD3DFont(&description, &font, 0))) font = nullptr;
    if (font == nullptr) return;
  }
  font->defaultColor = kTextColour;
  font->currentColor = kTextColour;
  font->pendingColor = 0;
  font->flags = 0;
  const float x = static_cast<float>(content.left + 1);
  // With the bottom at 600 the first line goes to 586, the second to 572 and the third to 558, so
  // the first supplier's text is lowest. The height then becomes 600 - 558 = 42.
  int y = content.bottom - kLineHeight;
  int last_y = content.bottom;
  for (const char* line : texts) {
    font->Draw(x, static_cast<float>(y), line, line + std::strlen(line));
    last_y = y;
    y -= kLineHeight;
  }
  height = std::max(content.bottom - last_y, 0);
}

}  // namespace velkor::debugdraw
