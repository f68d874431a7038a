/*
 * Draws the callback menus with Direct3D 9. DrawAllMenus sets the depth and alpha-test states and
 * calls CMenu::Draw for one menu after another; Draw then paints the frame, the scroll controls
 * and the rows, in that order. The control rectangles stored on the way are the ones the mouse
 * code tests against. Callbacks run in the middle of drawing and may remove menus, so IsListed
 * guards what follows them. kDrawn marks a menu as finished until UpdateMenus clears it.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "menu2/appearance.h"
#include "menu2/bokeh.h"
#include "menu2/callback_menu.h"
#include "menu2/callback_menu_links.h"
#include "platform/win/cursor.h"

namespace {

using platform::win::RECT;

IDirect3DDevice9Ex* Device() { return velkor::graphic::current_device(); }

RECT Moved(RECT r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

void DrawPart(D3DTexture* texture, const RECT& dest, const RECT& src, D3DCOLOR colour) {
  if (texture == nullptr) return;
  texture->DrawRect(&dest, &src, colour, 0.0f);
}

bool DisplayScaleIsOne() { return velkor::graphic::content_scale() == 1.0; }

// Puts one render state back when the scope ends, or leaves it alone if it could not be read. A
// copy would restore the state a second time, so copying is deleted.
class RenderStateSave {
 public:
  RenderStateSave(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state)
      : device_(device), state_(state) {
    ok_ = SUCCEEDED(device->GetRenderState(state, &value_));
  }
  ~RenderStateSave() {
    if (ok_) device_->SetRenderState(state_, value_);
  }
  RenderStateSave(const RenderStateSave&) = delete;
  RenderStateSave& operator=(const RenderStateSave&) = delete;

 private:
  IDirect3DDevice9Ex* device_;
  D3DRENDERSTATETYPE state_;
  uint32_t value_ = 0;
  bool ok_ = false;
};

// The visible part of a row starting at `y`, `line_height` tall, inside [Y, Y + h).
struct VisibleRow {
  int top;
  int height;
};
// A row from 90 to 120 in a view starting at 100 gives top 100 and height 20. DrawItems skips rows
// wholly outside the view before calling this, as their height would not be positive.
VisibleRow ClipRow(int y, int line_height, int Y, int h) {
  const int top = std::max(y, Y);
  const int bottom = std::min(y + line_height, Y + h);
  return {top, bottom - top};
}

}  // namespace

// The values multiplied by f are screen pixels, while corner_x, edge_x and the source rectangles
// are texture pixels. The casts drop the fraction: at f = 1.5 an edge of 5 texels is drawn 7
// pixels wide.
void CMenu::DrawFrame(int X, int Y, int w, int h, double f) {
  IDirect3DDevice9Ex* device = Device();
  const int32_t* m = CallbackMenuState().metrics.data();
  const int sx = static_cast<int>(f * corner_x), sy = static_cast<int>(f * corner_y);
  const int ex = static_cast<int>(f * edge_x), ey = static_cast<int>(f * edge_y);

  if ((flags & kNoBackground) == 0) {
    // The background source follows the window size, not the texture size, so it may reach past
    // the texture; wrapping makes it tile there.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    if (frame[0] != nullptr) {
      // m[2] to m[5] inset the background from the outer frame. With f = 1, w = 200, edge_x = 8,
      // m[2] = 2 and m[4] = 3 the source runs from 2 to 213 and the destination from X - 6 to X +
      // 205.
      const RECT src{m[2], m[3], w + 2 * edge_x - m[4], h + 2 * edge_y - m[5]};
      const RECT dest = Moved({static_cast<int>(f * m[2]), static_cast<int>(f * m[3]),
                               w + 2 * ex - static_cast<int>(f * m[4]),
                               h + 2 * ey - static_cast<int>(f * m[5])},
                              X - ex, Y - ey);
      // The blur lies under the background, so it is drawn first. In the first frame after the
      // request flag is gone, kBlurRegistered makes the menu give up its share of the blur object.
      if (flags & kBlurRequested) {
        menu2::DrawBokeh(blur, &dest, 1.0f);
        flags |= kBlurRegistered;
      } else if (flags & kBlurRegistered) {
        flags &= ~kBlurRegistered;
        blur.reset();
      }
      DrawPart(frame[0], dest, src, frame_colour);
    }
  }
  if (flags & kNoEdges) return;
  if (corner_x != 0 && corner_y != 0 && frame[3] != nullptr) {
    const int W3 = static_cast<int>(frame[3]->imageWidth), H3 = static_cast<int>(frame[3]->imageHeight);
    const int cx = corner_x, cy = corner_y;
    DrawPart(frame[3], {X - ex, Y - ey, X - ex + sx, Y - ey + sy}, {0, 0, cx, cy}, frame_colour);
    DrawPart(frame[3], {X + ex + w - sx, Y - ey, X + ex + w, Y - ey + sy}, {W3 - cx, 0, W3, cy},
             frame_colour);
    DrawPart(frame[3], {X - ex, Y + h + ey - sy, X - ex + sx, Y + h + ey}, {0, H3 - cy, cx, H3},
             frame_colour);
    DrawPart(frame[3], {X + ex + w - sx, Y + h + ey - sy, X + ex + w, Y + h + ey},
             {W3 - cx, H3 - cy, W3, H3}, frame_colour);
  }
  if (edge_x != 0 && frame[1] != nullptr) {
    const int W1 = static_cast<int>(frame[1]->imageWidth);
    RECT src{0, 0, edge_x, h};
    if (edge_y == 0) src.bottom -= 2 * corner_y;
    const int top = Y + sy - ey;
    DrawPart(frame[1], {X - ex, top, X, top + h}, src, frame_colour);
    DrawPart(frame[1], {X + w + sx - ex, top, X + w + sx, top + h}, Moved(src, W1 - edge_x, 0),
             frame_colour);
  }
  if (edge_y != 0 && frame[2] != nullptr) {
    const int H2 = static_cast<int>(frame[2]->imageHeight);
    RECT src{0, 0, w, edge_y};
    if (edge_x == 0) src.right -= 2 * corner_x;
    const int left = X + sx - ex;
    DrawPart(frame[2], {left, Y - ey, left + w, Y}, src, frame_colour);
    DrawPart(frame[2], {left, Y + h + sy - ey, left + w, Y + h + sy}, Moved(src, 0, H2 - edge_y),
             frame_colour);
  }
}

// All three rectangles are cleared first, so a control that is not shown has an empty one that no
// point can hit. The image is a 2 by 2 sheet: thumb caps top left, thumb body top right, down
// arrow bottom left, up arrow bottom right.
void CMenu::DrawScrollControls(int X, int Y, int w, int h, double f) {
  up_rect = down_rect = thumb_rect = RECT{};
  if (items.size() < 2 || frame[4] == nullptr) return;
  const int32_t* m = CallbackMenuState().metrics.data();
  D3DTexture* arrows = frame[4];
  const int hw = static_cast<int>(arrows->imageWidth) / 2;
  const int hh = static_cast<int>(arrows->imageHeight) / 2;
  const int fw = static_cast<int>(hw * f), fh = static_cast<int>(hh * f);
  const int rows = std::max(line_height, 1);

  // 0x8022 is kSuspended, kNoThumb and kInactive; the arrows below test 0x8012, which has
  // kNoArrows in place of kNoThumb.
  if ((flags & 0x8022) == 0 && content_height > h) {
    int thumb_height = fh;
    // With 30 rows of 30 pixels and fh = 16, a view of 300 passes the test (300 >= 46) and keeps
    // the full thumb of 16; a view of 40 does not and gets 40 * 40 / 900 = 1.
    if (!(h >= content_height / rows + fh)) {
      thumb_height = std::min(fh, static_cast<int>(static_cast<int64_t>(h) * h / content_height));
    }
    const int tx = static_cast<int>(f * m[6] + 0.5) + X + w;
    const int ty = Y + static_cast<int>(static_cast<int64_t>(h - thumb_height) * scroll /
                                        std::max(content_height - h, 1)) +
                   static_cast<int>(f * m[7] + 0.5);
    thumb_rect = {tx, ty, tx + fw, ty + thumb_height};
    if (thumb_height > 0) {
      DrawPart(arrows, thumb_rect, {hw, 1, 2 * hw, hh - 1}, 0xFFFFFFFF);
      const RECT cap_src{0, 0, hw, hh / 2};
      const RECT upper{thumb_rect.left, thumb_rect.top, thumb_rect.right, thumb_rect.top + fh / 2};
      DrawPart(arrows, Moved(upper, 0, -fh / 2), cap_src, 0xFFFFFFFF);
      DrawPart(arrows, Moved(upper, 0, thumb_height), Moved(cap_src, 0, hh / 2), 0xFFFFFFFF);
      // The caps stick out above and below the body, so the stored rectangle grows to cover them
      // and a press on a cap still grabs the thumb.
      thumb_rect.top -= fh / 2;
      thumb_rect.bottom += fh / 2;
    }
  }
  const int count = static_cast<int>(items.size());
  if (!((flags & 0x8012) || h + scroll >= content_height || cursor >= count - 1)) {
    const int dx = w / 2 + static_cast<int>(f * m[10]) + down_offset[0] + X - fw / 2;
    const int dy = h + Y + static_cast<int>(f * m[11]) + down_offset[1];
    down_rect = {dx, dy, dx + fw, dy + fh};
    DrawPart(arrows, down_rect, {0, hh, hw, 2 * hh}, 0xFFFFFFFF);
  }
  if (!((flags & 0x8012) || scroll < 1 || cursor < 1)) {
    const int ux = w / 2 + static_cast<int>(f * m[8]) + up_offset[0] + X - fw / 2;
    const int uy = Y + static_cast<int>(f * m[9]) + up_offset[1] - fh;
    up_rect = {ux, uy, ux + fw, uy + fh};
    DrawPart(arrows, up_rect, {hw, hh, 2 * hw, 2 * hh}, 0xFFFFFFFF);
  }
}

void CMenu::DrawItems(int X, int Y, int w, int h) {
  IDirect3DDevice9Ex* device = Device();
  SCallbackMenuState& state = CallbackMenuState();
  // DrawAllMenus sets a reference of 96, which would cut the faint edge pixels of glyphs; 1 lets
  // them through. The saved value returns on each way out, the early return included.
  RenderStateSave alpha_ref(device, D3DRS_ALPHAREF);
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  const int rows = std::max(line_height, 1);
  // Without kFreeScroll the view starts on a whole row: scroll 70 with 30-pixel rows is drawn as
  // 60.
  const int s = (flags & kFreeScroll) ? scroll : scroll / rows * rows;
  int y = Y - s;
  for (size_t i = 0; i < items.size(); ++i) {
    CMenuItem& item = items[i]->item;
    const int row_height = item.extent.bottom;
    if (y + line_height <= Y) {
      y += row_height;
      continue;
    }
    if (y >= Y + h) break;
    // These are copies of the item's values. The default drawing below reads the item itself, so a
    // new text or colour written into info does not reach it, but one written through info.item
    // does.
    CMenuItemDrawInfo info{};
    info.index = static_cast<int>(i);
    info.rect = {X, y, X + item.extent.right, y + line_height};
    info.item = &item;
    info.flags = item.flags;
    info.text = item.text;
    info.colour = item.colour;
    info.tip_text = item.tip_text;
    info.item_reserved = item.reserved;
    info.extent_left = item.extent.left;
    info.extent_top = item.extent.top;
    info.extent_right = item.extent.right;
    const VisibleRow visible = ClipRow(y, line_height, Y, h);

    if (state.current == this && (flags & 0x8002) == 0 && static_cast<int>(i) == cursor &&
        (item.flags & CMenuItem::kNeverHighlighted) == 0) {
      const RECT highlight{X, visible.top, X + w, visible.top + visible.height};
      {
        // The destination blend is not among the saved states, so it is set back by hand at the
        // end of this block.
        RenderStateSave z(device, D3DRS_ZENABLE), z_write(device, D3DRS_ZWRITEENABLE),
            alpha_test(device, D3DRS_ALPHATESTENABLE);
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        // cursor_time 0 gives alpha 255, pi/4 (about 0.79) gives 0 and pi/2 gives 255 again. With
        // the destination blend at ONE, the blue is added to the background instead of covering
        // it.
        const double pulse = std::fabs(std::cos(2.0 * state.cursor_time)) * 255.0;
        D3D_ColorFillRect(&highlight, static_cast<uint32_t>(pulse) << 24 | 0x0000A0u);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      }
      // The pointer move waits until here because the cursor row's place on screen is now known.
      // 0x3000 is kMovePointer and kMovePointerOnce: with either set the real mouse jumps to the
      // row, otherwise a glide target is set. While a scroll control is held the mouse stays put,
      // so that it does not slip off the control.
      if (flags & kWarpPending) {
        const int middle = highlight.top + (highlight.bottom - highlight.top) / 2;
        if ((flags & 0x3000) && state.pressed_control == 0) {
          platform::win::POINT point{highlight.right - 1, middle};
          if (HWND window = menu2::MenuMainWindow()) platform::win::ClientToScreen(window, &point);
          platform::win::SetCursorPos(point.x, point.y);
          menu2::SetGlideTarget(-1, -1);
          flags &= ~kMovePointerOnce;
        } else {
          const platform::win::POINT mouse = MenuMousePosition();
          // The inner max keeps the range valid for std::clamp in narrow rows: a highlight from
          // 100 to 110 would give 108 to 102 and becomes 108 to 108.
          const int gx = std::clamp(mouse.x, highlight.left + 8, std::max(highlight.left + 8, highlight.right - 8));
          menu2::SetGlideTarget(gx, middle);
        }
        menu2::RestartGlide();
      }
    }

    const int answer = Notify(16, reinterpret_cast<intptr_t>(&info));
    // If the callback removed this menu, its items are gone too. A non-zero answer leaves out the
    // default text.
    if (!IsListed(this)) return;
    if (answer == 0 && item.text != nullptr) {
      D3DFont* use = font;
      if (fit_text && font != nullptr) {
        if (item_fonts[i] == nullptr) {
          TextSize size;
          font->GetTextExtent(&size, item.text, item.text + std::strlen(item.text), 0, nullptr, nullptr);
          if (size.cx > w || size.cy > visible.height) {
            D3DFont::SDescription d = font->shared->description;
            // A zero lfWidth leaves the width to the font mapper, so half the height stands in for
            // it. Height -24 gives 12, and a text 300 wide in a row of 200 then gets 12 * 200 /
            // 300 = 8.
            int width = d.logFont.lfWidth != 0 ? d.logFont.lfWidth : std::abs(d.logFont.lfHeight) / 2;
            if (size.cx > 0) width = static_cast<int>(static_cast<int64_t>(width) * w / size.cx);
            int height = d.logFont.lfHeight;
            if (size.cy > 0) height = static_cast<int>(static_cast<int64_t>(height) * visible.height / size.cy);
            d.logFont.lfWidth = std::max(width, 1);
            d.logFont.lfHeight = height < 0 ? std::min(height, -1) : std::max(height, 1);
            CreateD3DFont(&d, &item_fonts[i], 0);
          }
        }
        if (item_fonts[i] != nullptr) use = item_fonts[i];
      }
      if (use != nullptr) {
        const int font_line = std::abs(use->shared->description.logFont.lfHeight);
        TextSize size;
        use->GetTextExtent(&size, item.text, item.text + std::strlen(item.text), 0, nullptr, nullptr);
        const int ty = visible.top + (visible.height - font_line * max_lines) / 2;
        int tx = X;
        if (item.flags & CMenuItem::kCentred) {
          tx = X + (w - size.cx) / 2;
        } else if (item.flags & CMenuItem::kRightAligned) {
          tx = X + w - size.cx;
        }
        use->defaultColor = item.colour;
        use->Draw(static_cast<float>(tx), static_cast<float>(ty), item.text,
                  item.text + std::strlen(item.text));
      }
    }
    y += row_height;
  }
}

// Returns 0 if the device or the font is missing and otherwise 1, even when nothing was painted.
// kDrawn is set before the first callback, so the loop in DrawAllMenus does not pick this menu
// again.
int CMenu::Draw() {
  if (flags & kClosed) return 1;
  flags |= kDrawn;
  if (flags & kSuspended) {
    flags &= ~kWarpPending;
    return 1;
  }
  if (Notify(15, 0) != 0 || !IsListed(this)) return 1;
  IDirect3DDevice9Ex* device = Device();
  if (device == nullptr) return 0;
  const int w = ViewWidth(), h = ViewHeight();
  const int X = inner_rect.left, Y = inner_rect.top;
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  if (!items.empty() && !EnsureFont()) return 0;
  // Lines of 30 pixels show the frame art at its own size; 45 gives 1.5.
  const double f = line_height / 30.0;
  const uint32_t filter = DisplayScaleIsOne() && f == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  DrawFrame(X, Y, w, h, f);
  DrawScrollControls(X, Y, w, h, f);
  DrawItems(X, Y, w, h);
  if (!IsListed(this)) return 1;
  flags &= ~kWarpPending;
  Notify(18, 0);
  return 1;
}

// Near menus write depth, so menus drawn later behind them fail the depth test where they are
// covered. Pixels below alpha 96 are dropped before they write depth, which lets the menus behind
// show through there.
void DrawAllMenus() {
  IDirect3DDevice9Ex* device = Device();
  SCallbackMenuState& state = CallbackMenuState();
  if (device == nullptr) return;
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  RenderStateSave z(device, D3DRS_ZENABLE), z_write(device, D3DRS_ZWRITEENABLE),
      z_func(device, D3DRS_ZFUNC), alpha_test(device, D3DRS_ALPHATESTENABLE),
      alpha_func(device, D3DRS_ALPHAFUNC), alpha_ref(device, D3DRS_ALPHAREF);
  device->SetRenderState(D3DRS_ZENABLE, 1);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, 96);
  const uint32_t filter = DisplayScaleIsOne() ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  const float saved_depth = g_Depth2D;
  g_Depth2D = 0.01f;

  CMenu* first = nullptr;
  CMenu* current = state.current;
  if (current != nullptr && current->depth_group == 0) {
    first = current;
    current->Draw();
    if (state.current != nullptr && state.current != current && CMenu::IsListed(state.current)) {
      state.current->Draw();
    }
  }
  // Without a first draw, the current menu comes last, nearest (drawing it twice would run its
  // callbacks twice and blend its highlight twice).
  CMenu* held_back = first != nullptr ? first : state.current;
  bool drawn_any = first != nullptr;
  int last_group = 0;
  // Each pass searches again from the newest menu, because a callback can change the list and
  // leave a kept iterator dangling. The loop ends because a drawn menu has kDrawn set or has left
  // the list.
  for (;;) {
    CMenu* next = nullptr;
    for (auto it = state.menus.rbegin(); it != state.menus.rend(); ++it) {
      CMenu* menu = *it;
      if ((menu->flags & (CMenu::kDrawn | CMenu::kClosed)) || menu == held_back) continue;
      next = menu;
      break;
    }
    if (next == nullptr) break;
    // Successive menus with the same non-zero group share a depth. After a first menu at 0.01,
    // groups 0, 5, 5, 0 land at 0.02, 0.03, 0.03 and 0.04.
    if (!drawn_any || next->depth_group == 0 || next->depth_group != last_group) {
      g_Depth2D += 0.01f;
    }
    drawn_any = true;
    last_group = next->depth_group;
    next->Draw();
    if (CMenu::IsListed(next)) next->flags |= CMenu::kDrawn;  // a failed draw still counts
  }
  if (first == nullptr && state.current != nullptr &&
      (state.current->flags & (CMenu::kDrawn | CMenu::kClosed)) == 0) {
    g_Depth2D = 0.01f;
    CMenu* last = state.current;
    last->Draw();
    if (state.current != nullptr && state.current != last && CMenu::IsListed(state.current) &&
        (state.current->flags & CMenu::kDrawn) == 0) {
      state.current->Draw();
    }
  }

  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_ALPHAREF, 96);
  // Callbacks may change the list, so a copy is walked and IsListed drops entries that have gone.
  // The static vector reuses its storage; a code 19 callback must therefore not call DrawAllMenus,
  // which would refill it during the loop.
  static std::vector<CMenu*> overlay;
  overlay.assign(state.menus.rbegin(), state.menus.rend());
  for (CMenu* menu : overlay) {
    if (CMenu::IsListed(menu) && (menu->flags & CMenu::kClosed) == 0) menu->Notify(19, 0);
  }
  overlay.clear();
  g_Depth2D = saved_depth;
}
