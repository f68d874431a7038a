// The grid menu's drawing: frame and controls (also as the stencil mask), the cursor, the cells,
// side column and header under their clip rectangles, the placing of bars and buttons, and the
// aligned, outlined cell text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "device/graphics/drawing/graphic_device.h"
#include "device/text/d3d_font.h"
#include "menu2/draw_state_guards.h"
#include "menu2/frame_images.h"
#include "menu2/grid_menu.h"
#include "platform/codepage/codepage.h"

namespace menu2 {
namespace {

// Asked for afresh at each use; the result may be null, and the savers below check for that.
IDirect3DDevice9Ex* GridDevice() { return velkor::graphic::current_device(); }

// Puts the texture of stage 0 back at the end of the scope, so callbacks and text drawing can bind
// their own. Without a successful read it restores nothing; a stage that had no texture is read as
// null and set back to null.
class CTextureSaver {
 public:
  CTextureSaver() {
    if (IDirect3DDevice9Ex* device = GridDevice()) ok_ = SUCCEEDED(device->GetTexture(0, texture_.put()));
  }
  ~CTextureSaver() {
    if (IDirect3DDevice9Ex* device = GridDevice(); device != nullptr && ok_) device->SetTexture(0, texture_.get());
  }
  // A copy would restore the texture a second time, at the end of its own scope.
  CTextureSaver(const CTextureSaver&) = delete;
  CTextureSaver& operator=(const CTextureSaver&) = delete;

 private:
  ComPtr<IDirect3DBaseTexture9> texture_;
  bool ok_ = false;
};

// Sets a render state at once and puts the old value back at the end of the scope. Several savers
// in one scope unwind in reverse order, so nested changes to the same state end at the outermost
// saved value.
class CRenderStateSaver {
 public:
  CRenderStateSaver(D3DRENDERSTATETYPE state, uint32_t value) : state_(state) {
    IDirect3DDevice9Ex* device = GridDevice();
    if (device == nullptr) return;
    ok_ = SUCCEEDED(device->GetRenderState(state, &saved_));
    device->SetRenderState(state, value);
  }
  ~CRenderStateSaver() {
    if (IDirect3DDevice9Ex* device = GridDevice(); device != nullptr && ok_) device->SetRenderState(state_, saved_);
  }
  CRenderStateSaver(const CRenderStateSaver&) = delete;
  CRenderStateSaver& operator=(const CRenderStateSaver&) = delete;

 private:
  D3DRENDERSTATETYPE state_;
  uint32_t saved_ = 0;
  bool ok_ = false;
};

// Lets floats share the text cache's integer array and be compared bit by bit. 1.0f becomes
// 0x3F800000; memcpy avoids reading a float through an integer pointer.
uint32_t FloatBits(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}
float BitsFloat(uint32_t bits) {
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Besides the ASCII white space this covers the ideographic space U+3000 and the fixed-width
// spaces U+2000 to U+200A.
bool WideSpace(wchar_t c) {
  switch (c) {
    case L' ': case L'\t': case L'\n': case L'\v': case L'\f': case L'\r':
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// Narrower than WideSpace: a vertical tab or form feed is white space but does not end a line
// here.
bool LineTerminator(wchar_t c) { return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029; }

// A negative lfHeight is the Windows way to give the character height rather than the cell height;
// only its size matters here.
int FontPixelHeight(const D3DFont* font) { return std::abs(font->shared->description.logFont.lfHeight); }

}  // namespace

// Alpha 255 gives 255 * 0.3536, cut to 90. Alpha 128 gives 128 * 0.314 * 0.3536, cut to 14, where
// a linear rule would give 45. From alpha 47 down the result is 0, and DrawCellText then leaves
// the outline out.
int OutlineAlpha(uint32_t colour) {
  const uint32_t a = colour >> 24;
  const double g = a > 254 ? 1.0 : std::pow(a / 255.0, 1.6817928305074292);
  return std::clamp(TruncateToInt(a * g * 0.35355339059327373), 0, 255);
}

std::string HalfWidthTrailingPunctuation(const std::string& text) {
  std::wstring wide;
  // A failed conversion in either direction returns the text as it came in.
  if (!platform::codepage::to_wide(text, platform::codepage::kAnsi, wide)) return text;
  static constexpr wchar_t kPairs[2][2] = {{0x3001, 0xFF64}, {0x3002, 0xFF61}};
  bool replaced = false;
  // At most one character changes: once the first pair has replaced the mark, the second pair no
  // longer matches the last character.
  for (const auto& pair : kPairs) {
    size_t last = wide.size();
    while (last > 0 && WideSpace(wide[last - 1])) --last;
    if (last == 0 || wide[last - 1] != pair[0]) continue;
    // Only characters before the mark are checked; a line break after it has already been passed
    // over as trailing white space.
    if (std::any_of(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(last - 1), LineTerminator)) continue;
    wide[last - 1] = pair[1];
    replaced = true;
  }
  if (!replaced) return text;
  std::string narrow;
  if (!platform::codepage::from_wide(wide, platform::codepage::kAnsi, narrow)) return text;
  return narrow;
}

// AutoSize has to come first, because the controls are placed from the menu's size.
void CMenu2::PrepareDraw() {
  AutoSize();
  LayoutControls();
}

// Brings layout and scroll up to date, then places the frame, decides which controls show, and
// places those whose bits are marked. Bars come before buttons, because half a bar's thickness
// shifts some of the buttons.
void CMenu2::LayoutControls() {
  RunPending();
  Refresh();
  const float W = size[0], H = size[1];
  const float px = position[0], py = position[1];
  if (change_flags & CHANGE_SIZE) {
    change_flags &= ~CHANGE_SIZE;
    if (show_frame && frame_appearance) {
      frame_appearance->SetSize(size);
      // The frame sits on whole pixels. Its transform is dropped only when the position changes,
      // as it belongs to the old one.
      const float x = RoundHalfAway(px), y = RoundHalfAway(py);
      if (frame_param.x != x || frame_param.y != y) {
        frame_param.x = x;
        frame_param.y = y;
        frame_param.transform = nullptr;
      }
    }
    const float scale = frame_appearance ? frame_appearance->scale : 1.0f;
    if (scale != controls_scale) {
      controls_scale = scale;
      // Raised before the test below, so a new scale places the controls again within this call.
      change_flags |= CHANGE_CONTROLS;
    }
  }
  if (!(change_flags & CHANGE_CONTROLS)) return;
  const float fs = frame_appearance ? frame_appearance->scale : 1.0f;
  const float cs = controls_scale;
  const int32_t* m = GetFrameMetrics();

  bool some_items = false;
  for (const SLine& l : lines) some_items = some_items || !l.items.empty();
  const bool has_rows = view_size[1] > 0 && some_items;
  // Two or more lines are enough for the horizontal controls even if none holds an item.
  const bool has_lines = view_size[0] > 0 && (has_rows || lines.size() >= 2);
  v_bar_shown = show_scroll_bars && has_rows && v_scroll_needed;
  h_bar_shown = show_scroll_bars && has_lines && h_scroll_needed;
  std::fill(std::begin(button_shown), std::end(button_shown), 0);
  // Buttons show only while the menu is active, and only where at least one pixel is left to
  // scroll. With a content width of 500, a view of 300 and a scroll of 199.5, half a pixel remains
  // and the right button is hidden.
  if (IsActive() && show_buttons) {
    button_shown[1] = has_lines && h_scroll_needed && applied_scroll[0] >= 1;
    button_shown[3] = has_lines && h_scroll_needed && content_size[0] - view_size[0] - applied_scroll[0] >= 1;
    button_shown[0] = has_rows && v_scroll_needed && applied_scroll[1] >= 1;
    button_shown[2] = has_rows && v_scroll_needed && content_size[1] - view_size[1] - applied_scroll[1] >= 1;
    // With wrapping on, either button of an axis brings the other one along.
    if (wrap_horizontal && (button_shown[1] || button_shown[3])) button_shown[1] = button_shown[3] = 1;
    if (wrap_vertical && (button_shown[0] || button_shown[2])) button_shown[0] = button_shown[2] = 1;
  }

  // A parameter at the origin with the controls' scale, used only to measure bars and buttons.
  SAppearanceParam q = MakeParam(0, 0);
  q.scale = cs;
  // Bar lengths are stored unscaled, so pixel lengths are divided by the scale, which must not be
  // zero.
  const float inv = 1.0f / cs;
  // What the view leaves of the menu's height is the space above the rows; `side` is the same for
  // the width.
  const float header = H - view_size[1];
  const float side = W - view_size[0];
  float vb = 0, hb = 0;
  // Writes only on a real change, so an unmoved control keeps its transform.
  const auto place = [](SPlacedAppearance& c, float x, float y, float scale) {
    if (c.param.x != x || c.param.y != y || c.param.scale != scale) {
      c.param.x = x;
      c.param.y = y;
      c.param.scale = scale;
      c.param.transform = nullptr;
    }
  };
  // Scroll position in thousandths of the hidden length: 50 scrolled, with content 500 and view
  // 300, gives 50 * 1000 / 200 = 250. Content and view must differ, or this divides by zero.
  const auto position_of = [](float applied, float content, float view) {
    return std::clamp(TruncateToInt(applied * 1000.0f / (content - view)), 0, 1000);
  };

  if ((change_flags & 0x410) && v_bar_shown) {
    if (auto* bar = dynamic_cast<CScrollBarAppearance*>(bars[0].appearance.get())) {
      const SRectF T = bar->GetTrackRect(q);
      const float bw = T.right - T.left;
      vb = bw / 2;
      if (change_flags & 0x010) {
        bar->length = static_cast<float>(TruncateToInt((H - header - bw) * inv));
        bar->range_min = 0;
        bar->range_max = 1000;
        // The thumb's share of the track: a view of 300 over content of 500 gives 0.6.
        bar->page = std::clamp(view_size[1] / content_size[1], 0.0f, 1.0f);
        bar->position = position_of(applied_scroll[1], content_size[1], view_size[1]);
        float x = m[6] * fs + W + bw;
        // Mirrors the bar to the other side. With W = 400 and x = 420, 20 beyond the right edge,
        // the result is -20, 20 beyond the left edge.
        if (v_bar_left) x = W - x;
        place(bars[0], RoundHalfAway(x + px + bars[0].offset_x + 0.5f),
              RoundHalfAway(m[7] * fs + header + TruncateToInt(vb) + py + bars[0].offset_y), cs);
        bar->dirty = 1;
        bar->Layout();
        bar->dirty = 0;
      }
    }
  }
  if ((change_flags & 0xA20) && h_bar_shown) {
    if (auto* bar = dynamic_cast<CScrollBarAppearance*>(bars[1].appearance.get())) {
      const SRectF T = bar->GetTrackRect(q);
      const float bh = T.bottom - T.top;
      hb = bh / 2;
      if (change_flags & 0x020) {
        bar->length = static_cast<float>(TruncateToInt((view_size[0] - bh) * inv));
        bar->range_min = 0;
        bar->range_max = 1000;
        bar->page = std::clamp(view_size[0] / content_size[0], 0.0f, 1.0f);
        bar->position = position_of(applied_scroll[0], content_size[0], view_size[0]);
        float y = m[6] * fs + H + bh;
        // The same mirroring as for the vertical bar, here from below the menu to above it.
        if (h_bar_top) y = H - y;
        place(bars[1], RoundHalfAway(m[7] * fs + side + TruncateToInt(hb) + px + bars[1].offset_x),
              RoundHalfAway(y + py + bars[1].offset_y + 0.5f), cs);
        bar->dirty = 1;
        bar->Layout();
        bar->dirty = 0;
      }
    }
  }
  // In the order of `buttons`; together with the two bar bits they make up CHANGE_CONTROLS.
  static constexpr uint32_t kButtonBits[4] = {0x100, 0x200, 0x400, 0x800};
  for (int i = 0; i < 4; ++i) {
    if (!button_shown[i] || !(change_flags & kButtonBits[i])) continue;
    auto* button = dynamic_cast<CButtonAppearance*>(buttons[i].appearance.get());
    if (button == nullptr) continue;
    const SRectF B = button->GetRect(q);
    const float bwid = B.right - B.left, bhei = B.bottom - B.top;
    const SPlacedAppearance& c = buttons[i];
    float x = 0, y = 0;
    switch (i) {
      case 0:
        x = px + c.offset_x + m[8] * fs + TruncateToInt(W / 2);
        y = py + c.offset_y + m[9] * fs - bhei / 2;
        break;
      case 2:
        x = px + c.offset_x + m[10] * fs + TruncateToInt(W / 2);
        // The bottom button moves down by a further half bar; hb stays 0 if no horizontal bar was
        // measured above.
        y = py + H + c.offset_y + m[11] * fs + bhei / 2 + hb;
        break;
      case 1:
        x = px + c.offset_x + m[12] * fs - bwid / 2 + vb;
        y = py + c.offset_y + m[13] * fs + TruncateToInt(H / 2);
        break;
      case 3:
        x = px + W + c.offset_x + m[14] * fs + bwid / 2 + vb;
        y = py + c.offset_y + m[15] * fs + TruncateToInt(H / 2);
        break;
    }
    place(buttons[i], RoundHalfAway(x), RoundHalfAway(y), cs);
    if (button->dirty) {
      button->Layout();
      button->dirty = 0;
    }
  }
  change_flags &= ~CHANGE_CONTROLS;
}

// Pass 0 draws everything; any other pass draws only the frame, the controls and the overlay. Each
// stage restores the device state it changes before the next one starts.
void CMenu2::Draw(int pass) {
  if (draw_overlay_test) {
    PrepareDraw();
    bool go;
    {
      // The inner scope puts the texture back before the early return as well as before normal
      // drawing.
      CTextureSaver texture;
      go = draw_overlay_test(*this, pass != 0);
    }
    if (!go) return;
  }
  // The test callback gets the menu by const reference but can run any code, so pending changes
  // are settled again before drawing.
  PrepareDraw();
  {
    CRenderStateSaver alpha_ref(D3DRS_ALPHAREF, 0x80);
    if (show_frame && frame_appearance) {
      frame_appearance->frozen = pass != 0 ? 1 : 0;
      frame_appearance->Render(frame_param);
    }
    if (show_scroll_bars || show_buttons) {
      // Scaled controls are smoothed; at scale 1 point sampling keeps their pixels exact.
      CFilterGuard filter(controls_scale != 1.0f ? D3DTEXF_LINEAR : D3DTEXF_POINT);
      if (show_scroll_bars) {
        if (v_bar_shown && bars[0].appearance) bars[0].appearance->Render(bars[0].param);
        if (h_bar_shown && bars[1].appearance) bars[1].appearance->Render(bars[1].param);
      }
      if (show_buttons) {
        // Left and right come first, so the top and bottom buttons end up over them where they
        // overlap.
        for (int i : {1, 3, 0, 2}) {
          if (button_shown[i] && buttons[i].appearance) buttons[i].appearance->Render(buttons[i].param);
        }
      }
    }
  }
  if (pass == 0 && font) {
    CTextureSaver texture;
    CClipGuard clip(&cell_clips[0]);
    const float cw = cell_size[0], ch = cell_size[1];
    // Skips a cursor that lies before the first visible cell or starts at or past the end of the
    // drawing area.
    if (cursor_visible && cursor.line >= first_visible.line && cursor.index >= first_visible.index &&
        cursor_param.x < area_last_pixel[0] && cursor_param.y < area_last_pixel[1]) {
      const bool whole_row = cursor_appearance && cursor_appearance->full_row;
      if (change_flags & CHANGE_LAID_OUT) {
        change_flags &= ~CHANGE_LAID_OUT;
        if (cursor_appearance) {
          // A full-row cursor spans the area rather than one cell: from 20 to 420 it is 400 wide.
          cursor_size[0] = whole_row ? area_last_pixel[0] - grid_origin[0] : cw;
          cursor_size[1] = ch;
          cursor_appearance->SetSize(cursor_size);
        }
      }
      if (cursor_appearance) {
        if (whole_row) {
          // A copy, so that cursor_param keeps the position of the cell itself; the transform is
          // dropped because x differs.
          SAppearanceParam row = cursor_param;
          row.x = grid_origin[0];
          row.transform = nullptr;
          cursor_appearance->Render(row);
        } else {
          cursor_appearance->Render(cursor_param);
        }
      }
    }
    if (draw_item) {
      // Items leave the depth buffer alone, and with a reference of 0 and a greater-than test only
      // fully transparent pixels are discarded.
      CRenderStateSaver z_write(D3DRS_ZWRITEENABLE, 0);
      CRenderStateSaver alpha_test(D3DRS_ALPHATESTENABLE, 1);
      CRenderStateSaver alpha_func(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
      CRenderStateSaver alpha_ref(D3DRS_ALPHAREF, 0);
      const int state = DrawState();
      CMenu2Item::SDrawParam p;
      p.font = font.get();
      p.state = state;
      p.clip = &clip;
      float x = grid_origin[0];
      // With an origin of 20, cells 100 wide and a last pixel of 320, lines are drawn at 20, 120
      // and 220; the one at 320 is left out.
      for (int line = first_visible.line; line < static_cast<int>(lines.size()) && x < area_last_pixel[0];
           ++line, x += cw) {
        const auto& items = lines[static_cast<size_t>(line)].items;
        float y = grid_origin[1];
        // Bounded by this line's own items, so shorter lines simply stop early.
        for (int index = first_visible.index; index < static_cast<int>(items.size()) && y < area_last_pixel[1];
             ++index, y += ch) {
          p.item = &items[static_cast<size_t>(index)];
          p.cell = {line, index};
          p.x = x;
          p.y = y;
          p.width = cw;
          p.height = ch;
          // Applied again for each cell, because draw_item gets the guard through p.clip and may
          // have changed the clipping.
          clip.Apply();
          draw_item(*this, p);
        }
      }
      if (side_cell_size[0] != 0 && cw > 0 && static_cast<int>(held_items.size()) > first_visible.index) {
        clip.Reset(&side_clips[0]);
        float y = side_origin[1];
        for (int index = first_visible.index, n = 0;
             index < static_cast<int>(held_items.size()) && y < area_last_pixel[1]; ++index, ++n, y += ch) {
          p.item = &held_items[static_cast<size_t>(index)];
          // The row here counts from the first one drawn, not from the top: with
          // first_visible.index 5, the first side item is held_items[5] but its cell is {-1, 0}.
          p.cell = {-1, n};
          p.x = side_origin[0];
          p.y = y;
          p.width = side_cell_size[0];
          p.height = side_cell_size[1];
          draw_item(*this, p);
        }
      }
      if (header_cell_size[1] != 0 && ch > 0) {
        clip.Reset(&header_clips[0]);
        float hx = header_origin[0];
        for (int line = first_visible.line, n = 0;
             line < static_cast<int>(lines.size()) && hx < area_last_pixel[0]; ++line, ++n, hx += cw) {
          p.item = &lines[static_cast<size_t>(line)].header;
          // As in the side column, the line number counts from the first visible line; -1 marks
          // the header.
          p.cell = {n, -1};
          p.x = hx;
          p.y = header_origin[1];
          p.width = header_cell_size[0];
          p.height = header_cell_size[1];
          draw_item(*this, p);
        }
      }
    }
  }
  if (draw_overlay) {
    CTextureSaver texture;
    draw_overlay(*this, pass != 0);
  }
}

// Works out a whole-pixel position, from the cache if its keys still match, then draws the outline
// and the text over it. Empty text and fully transparent text return before anything is measured.
void CMenu2::DrawCellText(const CMenu2Item::SDrawParam& p, const char* text, int length, unsigned colour,
                          unsigned outline, const float* offset, int alignment,
                          std::array<uint32_t, 6>* cache) const {
  D3DFont* f = p.font;
  if (f == nullptr || text == nullptr) return;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  if (length == 0 || (colour >> 24) == 0) return;
  const bool wide_flag = p.item != nullptr && (p.item->flags & 0x800);
  // The item's 0x800 flag adds a font flag to measuring and drawing alike, so both treat the text
  // the same way.
  const uint32_t flags = f->flags | (wide_flag ? 0x4000000u : 0u);
  const float ox = offset != nullptr ? offset[0] : 0.0f;
  const float oy = offset != nullptr ? offset[1] : 0.0f;
  int x, y;
  // Plain 0x100000 is top left and needs no measuring. Without a cache the text also goes to the
  // top left, whatever alignment was asked for.
  if (cache == nullptr || alignment == 0x100000) {
    x = TruncateToInt(p.x + ox + 0.5f);
    y = TruncateToInt(p.y + oy + 0.5f);
  } else {
    std::array<uint32_t, 6>& c = *cache;
    // Font height, the low 32 bits of the font's address, and the cell's width and height; a
    // change in one of them causes a new measurement.
    const uint32_t keys[4] = {static_cast<uint32_t>(FontPixelHeight(f)),
                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f)), FloatBits(p.width),
                              FloatBits(p.height)};
    if (!std::equal(std::begin(keys), std::end(keys), c.begin())) {
      std::copy(std::begin(keys), std::end(keys), c.begin());
      TextSize size;
      const uint32_t measure = (flags & ~7u) | 0x10000u;
      // Only the measurement uses the half-width form; the original text is drawn. Five 20-pixel
      // characters centred in 200 start at 50, but if the last counts as 10 they start at 55, so
      // the mark's blank half does not pull the text left.
      if (p.item != nullptr && (p.item->flags & 0x400)) {
        const std::string half = HalfWidthTrailingPunctuation(std::string(text, static_cast<size_t>(length)));
        f->GetTextExtent(&size, half.data(), half.data() + half.size(), measure, nullptr, f->iconSheet.get());
      } else {
        f->GetTextExtent(&size, text, text + length, measure, nullptr, f->iconSheet.get());
      }
      float dx = 0, dy;
      // 0x10000 centres, 0x20000 aligns right, anything else stays left. Text 60 wide in a cell of
      // 100 gets 20, 40 or 0.
      if ((alignment & 0x30000) == 0x10000) dx = (p.width - size.cx) * 0.5f;
      if ((alignment & 0x30000) == 0x20000) dx = p.width - size.cx;
      // Top alignment still arrives here when combined with a horizontal bit, as in 0x110000;
      // without a vertical bit the text is centred.
      switch (alignment & 0x300000) {
        case 0x100000: dy = 0; break;
        case 0x200000: dy = p.height - size.cy; break;
        default: dy = (p.height - size.cy) * 0.5f; break;
      }
      c[4] = FloatBits(dx);
      c[5] = FloatBits(dy);
    }
    // The cell position and the caller's offset are added after the cache, so scrolling or
    // shifting the text needs no new measurement.
    x = TruncateToInt(p.x + BitsFloat(c[4]) + ox + 0.5f);
    y = TruncateToInt(p.y + BitsFloat(c[5]) + oy + 0.5f);
  }
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  D3DCOLOR current = 0;
  // Zero means no outline, so a black one needs something in its top byte, such as 0xFF000000;
  // that byte is then replaced by the computed alpha.
  if (outline != 0) {
    const int o = OutlineAlpha(colour);
    if (o > 0) {
      // Eight points about 45 degrees apart on a circle of nearly unit radius. A 36-pixel font
      // scales them by 1.5, giving shifts of 1.38 and 0.57 pixels.
      static constexpr float kDirections[16] = {-0.92f, -0.38f, 0.92f, -0.38f, -0.92f, 0.38f, 0.92f, 0.38f,
                                                -0.38f, -0.92f, 0.38f,  -0.92f, -0.38f, 0.92f, 0.38f, 0.92f};
      const float k = std::max(FontPixelHeight(f) / 24.0f, 0.0f);
      float offsets[16];
      for (int i = 0; i < 16; ++i) offsets[i] = kDirections[i] * k;
      const D3DCOLOR outline_colour = (static_cast<uint32_t>(o) << 24) | (outline & 0xFFFFFFu);
      // Drawn before the text, so that the text covers the inner part of the eight shifted copies.
      f->Draw(fx, fy, offsets, 8, text, text + length, f->scale, (flags & ~7u) | 0x900u, outline_colour, nullptr,
              &current, f->iconSheet.get());
    }
  }
  static constexpr float kNoOffset[2] = {0, 0};
  f->Draw(fx, fy, kNoOffset, 1, text, text + length, f->scale, flags, colour, nullptr, &current,
          f->iconSheet.get());
  // Clears the low three flag bits on the shared font itself, so they do not carry over to the
  // next text drawn with it.
  f->flags &= ~7u;
}

}  // namespace menu2
