/*
 * Manages a list of menus, at most one of them current, whose behaviour comes from a callback that
 * receives numeric codes. A menu joins the list on construction and leaves it on destruction. Open
 * fills in its settings, lets the callback refuse it, and then gives it frame textures and a font;
 * AddItem grows its content, and Layout turns content, position and frame edges into screen
 * rectangles. Activate and ReleaseCurrent move the current role between menus. Since a callback
 * may delete a menu, the list is consulted again before the menu is touched.
 */
#include "menu2/callback_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/input/input_application.h"
#include "device/text/balloon.h"
#include "device/text/font_table.h"
#include "menu2/bokeh.h"
#include "menu2/callback_menu_links.h"
#include "menu2/frame_images.h"

namespace {

// Width and height of a text with the menu's font; zeros without one.
TextSize Measure(D3DFont* font, const char* text) {
  TextSize size;
  if (font == nullptr || text == nullptr) return size;
  font->GetTextExtent(&size, text, text + std::strlen(text), 0, nullptr, nullptr);
  return size;
}

int ScreenDimension(bool width) {
  if (g_D3DApplication == nullptr) return width ? 1280 : 720;
  return static_cast<int>(width ? g_D3DApplication->present.BackBufferWidth
                                : g_D3DApplication->present.BackBufferHeight);
}

}  // namespace

SCallbackMenuState& CallbackMenuState() {
  static SCallbackMenuState state;
  return state;
}

D3DFont::SDescription& MenuFontDesc() {
  // Copied from the font table once. Callers get a reference, so a change they make applies to
  // menus opened later.
  static D3DFont::SDescription description = [] {
    D3DFont::SDescription d = velkor::text::font_table()[1][0];
    d.logFont.lfHeight = 25;
    return d;
  }();
  return description;
}

void SetMenuFrame(CMenu* menu, const D3DFont::SDescription& layout) {
  if (menu == nullptr) return;
  // Fitted fonts were made from the old font.
  for (D3DFont*& f : menu->item_fonts) {
    if (f) f->Release();
    f = nullptr;
  }
  menu->SetFont(layout);
  // Measured afresh, so the width can shrink with a smaller font; the line and content heights
  // stay as they are.
  menu->content_width = 0;
  for (const auto& owned : menu->items) {
    CMenuItem& item = owned->item;
    item.extent.right = Measure(menu->font, item.text).cx;
    menu->content_width = std::max(menu->content_width, static_cast<int>(item.extent.right));
  }
  menu->Layout();
}

int WheelRebound() {
  DIApplication* input = DIApplication::Instance();
  return input ? input->snapshot().half_wheel_delta_less_one : 0;
}

CMenu::CMenu() {
  wheel_accumulator = WheelRebound();
  SCallbackMenuState& state = CallbackMenuState();
  state.menus.push_back(this);
  if (!state.metrics_read) {
    state.metrics_read = true;
    menu2::ReadOldStyleFrameMetrics(state.metrics);
  }
}

CMenu::~CMenu() {
  SCallbackMenuState& state = CallbackMenuState();
  // Taken off the list before code 20 is sent, so during that callback IsListed already answers
  // false for this menu.
  auto listed = std::find(state.menus.begin(), state.menus.end(), this);
  if (listed != state.menus.end()) {
    state.menus.erase(listed);
    Notify(20, 0);
    for (D3DTexture*& texture : frame) D3DTexture::ReleaseSlot(&texture);
    for (D3DFont*& f : item_fonts) {
      if (f) f->Release();
      f = nullptr;
    }
    if (font) font->Release();
    font = nullptr;
    items.clear();
    content_width = content_height = 0;
    Layout();
    // Comes after the removal, so the search for a successor runs over the remaining menus.
    ReleaseCurrent();
  }
  blur.reset();
}

const std::list<CMenu*>& CMenu::List() { return CallbackMenuState().menus; }

// Compares addresses without following the pointer, so it may be asked about a menu already
// deleted.
bool CMenu::IsListed(const CMenu* menu) {
  const auto& menus = CallbackMenuState().menus;
  return menu != nullptr && std::find(menus.begin(), menus.end(), menu) != menus.end();
}

CMenu* CMenu::Current() { return CallbackMenuState().current; }

void CMenu::ReleaseCurrent() {
  SCallbackMenuState& state = CallbackMenuState();
  if (state.current != this) return;
  // Cleared before a successor is activated, so Activate finds no old menu and sends this one no
  // codes 21 or 14.
  state.current = nullptr;
  wheel_accumulator = WheelRebound();
  // The search runs from the newest menu back and takes the first with items and none of the
  // 0x8006 flags.
  for (auto it = state.menus.rbegin(); it != state.menus.rend(); ++it) {
    CMenu* other = *it;
    if (other != this && !other->items.empty() && (other->flags & 0x8006) == 0) {
      Activate(other);
      break;
    }
  }
  ResetCursorBlink();
}

// The menu must come from `new`, as a refusal deletes it here. The caller must then use the
// returned null, not its old pointer.
CMenu* CMenu::Open(CMenu* menu, int y, int line_height, CMenuCallback callback,
                   intptr_t user_data, int flags) {
  if (menu == nullptr) return nullptr;
  menu->x = kCentredPosition;
  menu->y = y;
  menu->view_width = menu->view_height = kCentredPosition;
  menu->line_height = line_height;
  menu->callback = callback;
  menu->user_data = user_data;
  menu->flags = flags | kWarpPending;
  if ((flags & 0x8802) == 0) CallbackMenuState().input_latch = 1;
  // Gives the callback valid rectangles; the second Layout below is needed because the frame and
  // the font change the sizes.
  menu->Layout();
  // Any answer but 0 refuses the menu. Its destructor then still sends code 20, so the callback
  // sees both.
  if (menu->Notify(0, 0) != 0) {
    delete menu;
    return nullptr;
  }
  D3DTexture* const* textures = menu2::OldFrameTextures();
  if (textures[0] != nullptr) {
    for (int i = 0; i < menu2::kOldFrameTextureCount; ++i) {
      D3DTexture::ReleaseSlot(&menu->frame[i]);
      menu->frame[i] = textures[i];
      // Each menu holds its own reference, given back in the destructor.
      if (textures[i]) textures[i]->AddRef();
    }
  }
  menu->SetFont(MenuFontDesc());
  menu->Layout();
  return menu;
}

void CMenu::SetFont(const D3DFont::SDescription& description) {
  font_desc = description;
  if (font) font->Release();
  font = nullptr;
  // A failed creation leaves the font null, and EnsureFont tries again when the next item is
  // added.
  CreateD3DFont(&font_desc, &font, 0);
}

bool CMenu::EnsureFont() {
  if (font == nullptr) CreateD3DFont(&font_desc, &font, 0);
  return font != nullptr;
}

int CMenu::AddItem(const CMenuItem& src) {
  // Allocated separately so that the item and its strings keep their addresses when the list
  // grows; the item's text pointers lead into these copies and not to the caller's buffers.
  auto owned = std::make_unique<COwnedMenuItem>();
  owned->item = src;
  if (src.text) {
    owned->text = src.text;
    owned->item.text = owned->text.c_str();
  }
  if (src.tip_text) {
    owned->tip_text = src.tip_text;
    owned->item.tip_text = owned->tip_text.c_str();
  }
  CMenuItem& item = owned->item;
  items.push_back(std::move(owned));
  // Keeps one font slot per item, at the same index.
  item_fonts.push_back(nullptr);
  const int index = static_cast<int>(items.size()) - 1;
  // Without a font the item still gets its index, but adds nothing to the content size.
  if (!EnsureFont()) {
    Layout();
    return index;
  }
  const TextSize size = Measure(font, item.text);
  int lines = 1;
  if (item.text) lines += static_cast<int>(std::count(item.text, item.text + std::strlen(item.text), '\n'));
  item.extent = {0, 0, size.cx, size.cy};
  if (size.cy != 0 && lines >= 2) {
    // Two lines at a measured height of 24 give 2.8 * 24 = 67.2, so 67. This is the menu's own
    // line height, so items added later use it too.
    line_height = static_cast<int>((lines + 0.8) * size.cy);
    max_lines = std::max(max_lines, lines);
  }
  item.extent.bottom = line_height;
  content_width = std::max(content_width, static_cast<int>(size.cx));
  content_height += line_height;
  Layout();
  return index;
}

CMenuItem* CMenu::GetItem(int index) {
  // A negative index means the item under the cursor; if the cursor is negative as well, the check
  // below throws.
  if (index < 0) index = cursor;
  if (index < 0 || index >= static_cast<int>(items.size())) {
    throw std::out_of_range("CMenu::GetItem");
  }
  return &items[static_cast<size_t>(index)]->item;
}

int CMenu::Notify(int code, intptr_t arg) {
  return callback ? callback(this, code, arg, user_data) : 0;
}

void CMenu::Activate(CMenu* menu) {
  SCallbackMenuState& state = CallbackMenuState();
  if (state.current == menu) return;
  CMenu* old = state.current;
  // Code 21 tells the old menu who follows. Only an answer of 0 from a menu still listed is
  // followed by code 14 with -1, for no item.
  if (old != nullptr && old->Notify(21, reinterpret_cast<intptr_t>(menu)) == 0 && IsListed(old)) {
    old->Notify(14, -1);
  }
  state.current = menu;
  if (menu == nullptr) return;
  if (menu->Notify(22, menu->cursor) == 0 && IsListed(menu)) menu->Notify(14, menu->cursor);
  ResetCursorBlink();
  // The callbacks above may have deleted the menu, so its fields are written only while it is
  // listed.
  if (!IsListed(menu)) return;
  menu->flags |= kWarpPending;
  menu->wheel_accumulator = WheelRebound();
}

bool CMenu::AllClosed() {
  for (const CMenu* menu : CallbackMenuState().menus) {
    if ((menu->flags & kClosed) == 0) return false;
  }
  // With no menus at all the answer is also true.
  return true;
}

void CMenu::ResetCursorBlink() {
  SCallbackMenuState& state = CallbackMenuState();
  state.cursor_time = 0.0;
  state.tooltip_delay = menu2::BalloonDelayMs();
  state.tooltip.reset();
}

// The centred marker doubles as "as large as the content" for the view size.
int CMenu::ViewWidth() const { return view_width == kCentredPosition ? content_width : view_width; }
int CMenu::ViewHeight() const {
  return view_height == kCentredPosition ? content_height : view_height;
}

void CMenu::Layout() {
  const int32_t* m = CallbackMenuState().metrics.data();
  const auto width = [](D3DTexture* t) { return static_cast<int>(t->imageWidth); };
  const auto height = [](D3DTexture* t) { return static_cast<int>(t->imageHeight); };
  // A nonzero metric wins, else half the texture's size: with no metric, a texture 16 wide gives
  // an edge of 8. Corners take the edge's size before falling back to their own texture.
  edge_x = frame[1] == nullptr ? 0 : (m[0] != 0 ? m[0] : width(frame[1]) / 2);
  corner_x = frame[3] == nullptr ? 0 : (m[0] != 0 ? m[0] : edge_x != 0 ? edge_x : width(frame[3]) / 2);
  edge_y = frame[2] == nullptr ? 0 : (m[1] != 0 ? m[1] : height(frame[2]) / 2);
  corner_y = frame[3] == nullptr ? 0 : (m[1] != 0 ? m[1] : edge_y != 0 ? edge_y : height(frame[3]) / 2);

  const int w = ViewWidth();
  const int h = ViewHeight();
  // A position can come from a script (a choice centred over a text wider than the screen lies
  // near the largest int): the sums are made wide, and the menu ends up on the screen.
  int64_t X = x == kCentredPosition ? (int64_t{ScreenDimension(true)} - w) / 2 : x;
  int64_t Y = y == kCentredPosition ? (int64_t{ScreenDimension(false)} - h) / 2 : y;
  const platform::win::RECT limits = menu2::ScreenLimits();
  if (X + w + edge_x > limits.right) X = int64_t{limits.right} - w - edge_x;
  if (Y + h + edge_y > limits.bottom) Y = int64_t{limits.bottom} - h - edge_y;
  // Left and top are corrected last, so a menu too big for the screen keeps its top left corner
  // visible: 1400 wide on 1280 with an edge of 8 first moves to -128, then to 8.
  if (X - edge_x < 0) X = edge_x;
  if (Y - edge_y < 0) Y = edge_y;
  const int left = static_cast<int>(X);
  const int top = static_cast<int>(Y);
  inner_rect = {left, top, left + w, top + h};
  outer_rect = {left - edge_x, top - edge_y, left + w + edge_x, top + h + edge_y};
}
