/*
 * Draws balloons on the Direct3D 9 device. Draw marks the balloon, lets the callback take over,
 * then moves the rectangle inside the content area and lays down frame, tail, text and icon before
 * putting the rectangle back. DrawAllBalloons does this for the balloons still unmarked and not
 * hidden. DrawFrame and DrawTail read the moved rectangle, so they belong between that move and
 * its undoing.
 */
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "device/text/balloon.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_state_guards.h"

namespace {

IDirect3DDevice9Ex* Device() {
  return g_D3DApplication ? g_D3DApplication->device.get() : nullptr;
}

void DrawCell(D3DTexture* frame, int w, int h, int column, int row, float left, float top,
              float right, float bottom, D3DCOLOR color) {
  const float dest[4] = {left, top, right, bottom};
  const float src[4] = {static_cast<float>(column * w), static_cast<float>(row * h),
                        static_cast<float>((column + 1) * w), static_cast<float>((row + 1) * h)};
  frame->Draw(dest, src, color, 0.0f);
}

// Keeps `rect` inside `bounds`; when it is larger, its right and bottom edges win.
void MoveInside(platform::win::RECT* rect, const platform::win::RECT& bounds) {
  int dx = 0;
  int dy = 0;
  if (rect->left < bounds.left) dx = bounds.left - rect->left;
  if (rect->top < bounds.top) dy = bounds.top - rect->top;
  // Checked with the first shift applied, but the new value replaces that shift: in 0 to 1280, a
  // rectangle at 1250 to 1350 gets dx = -70 and ends at 1180 to 1280.
  if (rect->right + dx > bounds.right) dx = bounds.right - rect->right;
  if (rect->bottom + dy > bounds.bottom) dy = bounds.bottom - rect->bottom;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

}  // namespace

void CBalloon::DrawFrame() const {
  const int w = CellWidth();
  const int h = CellHeight();
  const auto l = static_cast<float>(rect.left);
  const auto t = static_cast<float>(rect.top);
  const auto r = static_cast<float>(rect.right);
  const auto b = static_cast<float>(rect.bottom);
  const auto fw = static_cast<float>(w);
  const auto fh = static_cast<float>(h);
  // Corners keep their cell size; the edges and the centre below stretch over what is left between
  // them.
  DrawCell(frame, w, h, 0, 0, l, t, l + fw, t + fh, color);
  DrawCell(frame, w, h, 2, 0, r - fw, t, r, t + fh, color);
  DrawCell(frame, w, h, 2, 2, r - fw, b - fh, r, b, color);
  DrawCell(frame, w, h, 0, 2, l, b - fh, l + fw, b, color);
  DrawCell(frame, w, h, 1, 0, l + fw, t, r - fw, t + fh, color);
  DrawCell(frame, w, h, 1, 2, l + fw, b - fh, r - fw, b, color);
  DrawCell(frame, w, h, 0, 1, l, t + fh, l + fw, b - fh, color);
  DrawCell(frame, w, h, 2, 1, r - fw, t + fh, r, b - fh, color);
  DrawCell(frame, w, h, 1, 1, l + fw, t + fh, r - fw, b - fh, color);
}

void CBalloon::DrawTail() const {
  const int w = CellWidth();
  const int h = CellHeight();
  // Follows the anchor, not the box, so the tail still points at it after the box was pushed
  // sideways.
  const float left = static_cast<float>(anchorX) - static_cast<float>(w) / 2.0f;
  const float right = left + static_cast<float>(w);
  const bool up = (flags & kTailUp) || (!(flags & kTailDown) && anchorY < rect.top);
  float src[4] = {static_cast<float>(3 * w), 0.0f, static_cast<float>(4 * w),
                  static_cast<float>(2 * h)};
  // Overlaps the box by one cell and hangs one cell below: with bottom 284 and cell 16 it covers
  // 268 to 300, ending on the anchor that Place left one cell away.
  float top = static_cast<float>(rect.bottom - h);
  if (up) {
    std::swap(src[1], src[3]);
    top = static_cast<float>(rect.top - h - 1);
  }
  const float dest[4] = {left, top, right, top + static_cast<float>(2 * h)};
  frame->Draw(dest, src, color, 0.0f);
}

void CBalloon::DrawText(float x, float y, const char* begin, const char* end,
                        D3DCOLOR textColour) const {
  // Any colour but the body's first gets a copy in the body colour one pixel right and down, as a
  // shadow. pendingColor is zeroed before each pass because a non-zero value would override
  // defaultColor.
  if (textColour != kBodyColour) {
    font->defaultColor = kBodyColour;
    font->pendingColor = 0;
    font->Draw(x + 1.0f, y + 1.0f, begin, end);
  }
  font->defaultColor = textColour;
  font->pendingColor = 0;
  font->Draw(x, y, begin, end);
  // Skipped when alpha is below 4. Otherwise the text is drawn once more at a quarter of the
  // alpha: 0xFF40C0FF becomes 0x3F40C0FF.
  if (textColour >> 26) {
    font->defaultColor = ((textColour >> 26) << 24) | (textColour & 0xFFFFFF);
    font->pendingColor = 0;
    font->Draw(x, y, begin, end);
  }
}

int CBalloon::Draw() {
  // Set before any return, so DrawAllBalloons does not try again a balloon that the callback drew
  // or that could not be drawn.
  flags |= kDrawn;
  if (callback && callback(this, 1, nullptr, user) != 0) return 1;
  IDirect3DDevice9Ex* device = Device();
  if (!device || !frame) return 1;

  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

  // Kept on the screen for this draw only.
  const platform::win::RECT stored = rect;
  if (!(flags & kFreeOfContentRect)) MoveInside(&rect, BalloonContentRect());

  DrawFrame();
  if (!noTail) DrawTail();

  using velkor::graphic::restore;
  using velkor::graphic::save_and_set;
  const SavedRenderState saved[] = {
      save_and_set(D3DRS_ZENABLE, D3DZB_FALSE),
      save_and_set(D3DRS_ZWRITEENABLE, 0),
      save_and_set(D3DRS_ALPHATESTENABLE, 1),
      save_and_set(D3DRS_ALPHAFUNC, D3DCMP_GREATER),
      save_and_set(D3DRS_ALPHAREF, 0),
  };
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);

  const int w = CellWidth();
  const int h = CellHeight();
  // With an icon the text starts after a border cell and the icon's four cells; CreateBalloon's
  // six-cell width adds the right border.
  platform::win::POINT origin{rect.left + (icon ? 5 * w : w), rect.top + h};
  if (textVisible >= 0 && font) {
    if (title) {
      DrawText(static_cast<float>(origin.x), static_cast<float>(origin.y), title->data(),
               title->data() + title->size(), kTitleColour);
      origin.y += lineHeight;
    }
    if (body) {
      const char* line = body->data();
      const char* const end = line + body->size();
      for (;;) {
        // Each line is drawn on its own, so a colour change in the mark-up ends with its line. A
        // trailing LF gives one last empty line, and origin still steps down.
        const char* stop = std::find(line, end, '\n');
        DrawText(static_cast<float>(origin.x), static_cast<float>(origin.y), line, stop,
                 kBodyColour);
        origin.y += lineHeight;
        if (stop == end) break;
        line = stop + 1;
      }
    }
  }
  if (icon) {
    const int top = rect.bottom - static_cast<int>(1.4 * h) - 4 * h;
    const float dest[4] = {static_cast<float>(rect.left + w), static_cast<float>(top),
                           static_cast<float>(rect.left + 5 * w), static_cast<float>(top + 4 * h)};
    icon->Draw(dest, nullptr, color, 0.0f);
  }

  for (int i = static_cast<int>(std::size(saved)) - 1; i >= 0; --i) restore(saved[i]);
  // Runs with the saved render states restored but the rectangle still moved, so the callback sees
  // the place on screen. The origin has by now stepped past the drawn lines.
  if (callback) callback(this, 2, &origin, user);
  rect = stored;
  return 1;
}

void ClearBalloonDrawMarks() {
  for (CBalloon* balloon : BalloonList()) balloon->flags &= ~CBalloon::kDrawn;
}

void DrawAllBalloons() {
  if (BalloonList().empty()) return;
  IDirect3DDevice9Ex* device = Device();
  if (!device) return;
  using velkor::graphic::restore;
  using velkor::graphic::save_and_set;
  const SavedRenderState saved[] = {
      save_and_set(D3DRS_ZENABLE, D3DZB_FALSE),
      save_and_set(D3DRS_ZWRITEENABLE, 1),
      save_and_set(D3DRS_ZFUNC, D3DCMP_LESSEQUAL),
      save_and_set(D3DRS_ALPHATESTENABLE, 1),
      save_and_set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL),
      save_and_set(D3DRS_ALPHAREF, 1),
  };
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // A callback may destroy balloons while they are drawn: walk a copy, skipping the gone. The
  // copy's buffer is kept for the next frame (one per nesting depth, should a callback draw).
  static std::deque<std::vector<CBalloon*>> buffers;
  static std::size_t depth = 0;
  // A deque, because growing it at the end leaves references to its elements valid; an outer call
  // still walks its own buffer.
  if (buffers.size() <= depth) buffers.emplace_back();
  std::vector<CBalloon*>& balloons = buffers[depth];
  balloons.assign(BalloonList().begin(), BalloonList().end());
  struct DepthGuard {
    DepthGuard() { ++depth; }
    ~DepthGuard() { --depth; }
  } const nested;
  for (CBalloon* balloon : balloons) {
    const auto& live = BalloonList();
    // Must precede any read through the pointer, which may be dangling. Balloons made during the
    // walk are not in the copy and wait for a later pass.
    if (std::find(live.begin(), live.end(), balloon) == live.end()) continue;
    if (balloon->flags & (CBalloon::kDrawn | CBalloon::kHidden)) continue;
    balloon->Draw();
  }
  for (int i = static_cast<int>(std::size(saved)) - 1; i >= 0; --i) restore(saved[i]);
}
