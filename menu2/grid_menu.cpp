// The grid menu's model: lines and items, sizes and options, the lazy layout passes, the
// automatic size and the scrolling.
#include "menu2/grid_menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "device/graphics/application/d3d_application.h"
#include "device/text/d3d_font.h"
#include "menu2/callback_menu_links.h"
#include "menu2/menu_font.h"

namespace menu2 {
namespace {

// Zero, negatives, NaN and kAutoSize all fail, which tells Relayout to derive the value itself.
bool Explicit(float v) { return v > 0 && v != kAutoSize; }

// The full-width pixel height of a font's line.
float FontLineHeight(const D3DFont* font, int fallback_height) {
  // lfHeight is negative when a font is specified by character height, hence the absolute value. A
  // height of 20 gives 20 * 1.2 + 0.5 = 24.5, cut to 24.
  const int height = font != nullptr ? std::abs(font->shared->description.logFont.lfHeight) : fallback_height;
  return static_cast<float>(static_cast<int>(height * 1.2 + 0.5));
}

// Yields 0 without a font or text. `flag_rule` lets item flag 0x800 alter the measuring flags;
// AutoSize passes true for items and false for line headers.
int MeasureWidth(D3DFont* font, const CMenu2Item& item, bool flag_rule) {
  if (font == nullptr || item.text.empty()) return 0;
  uint32_t flags = (font->flags & ~7u) | 0x10000u;
  if (flag_rule && (item.flags & 0x800)) flags |= 0x4000000u;
  TextSize size;
  font->GetTextExtent(&size, item.text.data(), item.text.data() + item.text.size(), flags, nullptr,
                      font->iconSheet.get());
  // Measuring also leaves the low three flag bits of the shared font cleared.
  font->flags &= ~7u;
  return size.cx;
}

// Fills four variants of one clip area so that a caller can free either axis: bit 0 of the index
// opens it to the full screen width, bit 1 to the full height. Coordinates are cut to integers and
// held within the screen, so -10.5 becomes 0.
void ClampGroup(platform::win::RECT group[4], float left, float top, float right, float bottom, int sw, int sh) {
  const auto clamp_x = [&](float v) { return std::clamp(TruncateToInt(v), 0, sw); };
  const auto clamp_y = [&](float v) { return std::clamp(TruncateToInt(v), 0, sh); };
  const platform::win::RECT area{clamp_x(left), clamp_y(top), clamp_x(right), clamp_y(bottom)};
  group[0] = area;
  group[1] = {0, area.top, sw, area.bottom};
  group[2] = {area.left, 0, area.right, sh};
  group[3] = {0, 0, sw, sh};
}

}  // namespace

// Falls back to 1280 by 720 while there is no application object or its back buffer width is 0.
platform::win::RECT MenuBackBufferRect() {
  if (g_D3DApplication == nullptr || g_D3DApplication->present.BackBufferWidth == 0) return {0, 0, 1280, 720};
  return {0, 0, static_cast<int32_t>(g_D3DApplication->present.BackBufferWidth),
          static_cast<int32_t>(g_D3DApplication->present.BackBufferHeight)};
}

CMenu2::CMenu2(const float pos[2], const float sz[2], DecideFunc decide)
    : CWidget(pos), on_decide(std::move(decide)) {
  draw_item = CMenu2Item::CDefaultDraw();
  show_balloon = CMenu2Item::CDefaultBalloon();
  size[0] = sz[0];
  size[1] = sz[1];
  // The menu keeps at least one line throughout; SetLineCount holds to the same minimum.
  lines.resize(1);
  const platform::win::RECT screen = MenuBackBufferRect();
  // The clips start as the whole screen, so they hold usable rectangles before the first
  // UpdateGeometry.
  for (auto* group : {cell_clips, side_clips, header_clips}) {
    for (int i = 0; i < 4; ++i) group[i] = screen;
  }
  cursor_param = MakeParam(0, 0);
  frame_param = MakeParam(0, 0);
  static constexpr float kZero[2] = {0, 0};
  frame_appearance = std::make_shared<CStandardFrameAppearance>(kZero);
  // Goes through the setter so that the appearance also receives the cursor size and cell.
  SetCursorAppearance(std::make_shared<CStandardCursorAppearance>(kZero));
  static constexpr float kBarOrigin[2] = {-2.0f, 0.0f};
  static constexpr float kBarMargins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  for (int i = 0; i < 2; ++i) bars[i].appearance = std::make_shared<CStandardScrollBarAppearance>(0.0f, i, kBarOrigin, kBarMargins);
  for (int i = 0; i < 4; ++i) buttons[i].appearance = std::make_shared<CStandardButtonAppearance>(i);
  // Registered last, when the members set up here are complete.
  CAdvancables::Insert(this);
}

CMenu2::~CMenu2() {
  // The callback runs first, while items, appearances and font still exist for it to look at.
  if (on_destroy) on_destroy(*this);
  Clear();
  for (auto& b : buttons) b.appearance.reset();
  for (auto& b : bars) b.appearance.reset();
  frame_appearance.reset();
  cursor_appearance.reset();
  font.reset();
  drag.reset();
}

bool CMenu2::OnHoverCheck(bool jump, bool snap) {
  SnapMouse(jump, snap);
  return true;
}

// Flags are raised on every call, even if the state is the same; OnFocusChanged below raises its
// flag only on a real change.
void CMenu2::OnActiveChanged(bool a) {
  change_flags |= 0x4000F30u;
  if (on_active_changed) on_active_changed(*this, a);
}

void CMenu2::OnFocusChanged(bool f) {
  if ((focused != 0) != f) {
    // Refresh derives the cursor's frozen and state values from `focused`, so a focus change has
    // to mark the cursor.
    change_flags |= CHANGE_CURSOR;
    focused = f ? 1 : 0;
  }
  if (on_focus_changed) on_focus_changed(*this, f);
}

void CMenu2::Advance(double dt) {
  if (on_advance) on_advance(*this, dt);
}

// Empties the held items, the items of the lines and their headers, but keeps the number of lines
// and the line being edited.
void CMenu2::Clear() {
  change_flags |= 0x07010001u;
  ResetBalloonAnchor(balloon_anchor);
  const int saved = edit_line;
  for (int line = -1; line < static_cast<int>(lines.size()); ++line) {
    if (auto* items = LineItems(line)) items->clear();
  }
  if (saved >= -1 && saved < static_cast<int>(lines.size())) edit_line = saved;
  for (SLine& line : lines) line.header = CMenu2Item();
}

bool CMenu2::SetLineCount(unsigned n) {
  n = std::max(n, 1u);
  // Refuses to cut off the line being edited, since EditItems would then have nothing to return.
  // With edit_line 2, a count of 2 fails and 3 is accepted. Shrinking destroys the items of the
  // dropped lines.
  if (edit_line >= 0 && static_cast<unsigned>(edit_line) >= n) return false;
  if (n != lines.size()) {
    lines.resize(n);
    change_flags |= CHANGE_LAYOUT;
  }
  return true;
}

bool CMenu2::SetLineHeader(CMenu2Item&& item, unsigned line) {
  if (line >= lines.size()) return false;
  CMenu2Item& header = lines[line].header;
  if (&header == &item) return true;
  // The revision continues from the replaced header and ignores the incoming one: a header at 5
  // that receives an item at 9 ends at 6. A reader comparing revisions thus sees a change even
  // when both items carried the same number.
  const uint32_t revision = header.revision;
  header = std::move(item);
  header.text_cache.reset();
  header.revision = revision + 1;
  // The source was emptied by the move, so its revision advances as well.
  ++item.revision;
  change_flags |= CHANGE_LAYOUT;
  return true;
}

// Copying version with the same revision rule; the source item stays as it was.
bool CMenu2::SetLineHeader(const CMenu2Item& item, unsigned line) {
  if (line >= lines.size()) return false;
  CMenu2Item& header = lines[line].header;
  if (&header == &item) return true;
  const uint32_t revision = header.revision;
  header = item;
  header.revision = revision + 1;
  change_flags |= CHANGE_LAYOUT;
  return true;
}

// Decides whether Relayout and AutoSize reserve a header row. A header without text does not
// count.
bool CMenu2::HasLineHeaders() const {
  return std::any_of(lines.begin(), lines.end(), [](const SLine& l) { return !l.header.text.empty(); });
}

// A line out of range is ignored without notice. Together with the check in SetLineCount this
// keeps edit_line valid.
void CMenu2::SetEditLine(int line) {
  if (line >= -1 && line < static_cast<int>(lines.size())) edit_line = line;
}

// Line -1 stands for the held items; any other line outside the range gives null.
std::deque<CMenu2Item>* CMenu2::LineItems(int line) {
  if (line == -1) return &held_items;
  if (line < -1 || line >= static_cast<int>(lines.size())) return nullptr;
  return &lines[static_cast<size_t>(line)].items;
}

// Callers use the result without a null test, relying on edit_line staying between -1 and the last
// line.
std::deque<CMenu2Item>* CMenu2::EditItems() { return LineItems(edit_line); }

int CMenu2::GetCurrentLineSize() const {
  return static_cast<int>(const_cast<CMenu2*>(this)->EditItems()->size());
}

// Adding at the end of a deque keeps pointers to existing items valid but invalidates iterators,
// so those from LineBegin must be fetched again.
void CMenu2::AddItem(const CMenu2Item& item) {
  change_flags |= 0x07010001u;
  EditItems()->push_back(item);
}

void CMenu2::AddItem(CMenu2Item&& item) {
  change_flags |= 0x07010001u;
  EditItems()->push_back(std::move(item));
}

void CMenu2::ClearEditLine() {
  ResetBalloonAnchor(balloon_anchor);
  change_flags |= 0x07010001u;
  EditItems()->clear();
}

// The caller gets writable access and later writes cannot be observed, so the change flags are
// raised in advance. LineEnd, LineItem and GetItem do the same.
std::deque<CMenu2Item>::iterator CMenu2::LineBegin() {
  change_flags |= 0x0C000000u;
  return EditItems()->begin();
}

std::deque<CMenu2Item>::iterator CMenu2::LineEnd() {
  change_flags |= 0x0C000000u;
  return EditItems()->end();
}

CMenu2Item* CMenu2::LineItem(size_t i) {
  change_flags |= 0x0C000000u;
  auto* items = EditItems();
  return i < items->size() ? &(*items)[i] : nullptr;
}

// Returns null for a missing line or index, though the flags are raised even then. The pointer
// ends with the item, for example at Clear.
CMenu2Item* CMenu2::GetItem(const Cell& cell) {
  change_flags |= 0x0C000000u;
  auto* items = LineItems(cell.line);
  if (items == nullptr || cell.index < 0 || static_cast<size_t>(cell.index) >= items->size()) return nullptr;
  return &(*items)[static_cast<size_t>(cell.index)];
}

// Pending work runs first so that the cursor matches the current items. The result is null when
// the cursor's cell holds no item.
CMenu2Item* CMenu2::GetCursorItem() {
  Refresh();
  return GetItem(cursor);
}

const CMenu2::Cell& CMenu2::GetCursor() {
  Refresh();
  return cursor;
}

// The longest column decides, held items included: 3 held items beside lines of 5 and 2 make 5
// rows.
int CMenu2::RowCount() const {
  size_t rows = held_items.size();
  for (const SLine& l : lines) rows = std::max(rows, l.items.size());
  return static_cast<int>(rows);
}

// A move asks for new geometry but no new layout, because sizes do not depend on the position.
void CMenu2::SetPosition(float x, float y) {
  if (position[0] == x && position[1] == y) return;
  position[0] = x;
  position[1] = y;
  change_flags |= CHANGE_POSITION;
}

void CMenu2::SetSize(float w, float h) {
  if (size[0] == w && size[1] == h) return;
  size[0] = w;
  size[1] = h;
  change_flags |= 0x01000001u;
}

// A width of 0 or less lets Relayout share the space among the lines; a height that is not
// explicit becomes the font's line height.
void CMenu2::SetCellSize(float w, float h) {
  if (explicit_cell_size[0] == w && explicit_cell_size[1] == h) return;
  explicit_cell_size[0] = w;
  explicit_cell_size[1] = h;
  change_flags |= 0x01000001u;
}

void CMenu2::SetWrap(bool horizontal, bool vertical) {
  if ((wrap_horizontal != 0) == horizontal && (wrap_vertical != 0) == vertical) return;
  wrap_horizontal = horizontal ? 1 : 0;
  wrap_vertical = vertical ? 1 : 0;
  change_flags |= CHANGE_CONTROLS;
}

void CMenu2::SetCursorAppearance(std::shared_ptr<CCursorAppearance> a) {
  if (a == cursor_appearance) return;
  cursor_appearance = std::move(a);
  change_flags |= 0x0E000000u;
  if (!cursor_appearance) return;
  cursor_appearance->SetSize(cursor_size);
  // The animation restarts only if the appearance last showed another cell; one that was already
  // on this cell carries on.
  if (cursor_appearance->cell_line != cursor.line || cursor_appearance->cell_item != cursor.index) {
    cursor_appearance->cell_line = cursor.line;
    cursor_appearance->cell_item = cursor.index;
    cursor_appearance->ResetAnimation();
  }
}

std::shared_ptr<D3DFont> CMenu2::GetFont() {
  // The default font is loaded on first need. The menu2:: prefix is required because this member
  // hides the free function of the same name.
  if (!font) font = menu2::GetFont(20, 1, false, 0, std::numeric_limits<float>::quiet_NaN());
  return font;
}

// Passing null brings the default font back at the next GetFont.
void CMenu2::SetFont(std::shared_ptr<D3DFont> f) {
  if (f == font) return;
  font = std::move(f);
  change_flags |= 0x07000001u;
}

// Does not load a font; without one it gives 24, the same as FontLineHeight for a height of 20.
float CMenu2::LineHeight() const { return font ? FontLineHeight(font.get(), 20) : 24.0f; }

const float* CMenu2::GetCellSize() {
  while (change_flags & CHANGE_LAYOUT) Relayout();
  return cell_size;
}

// Layout comes before geometry, which uses the sizes it produces. The limit of two passes keeps
// repeated layout requests from looping here.
void CMenu2::RunPending() {
  for (int i = 0; i < 2 && (change_flags & CHANGE_LAYOUT); ++i) Relayout();
  if (change_flags & (CHANGE_GEOMETRY | CHANGE_POSITION)) UpdateGeometry();
}

void CMenu2::Relayout() {
  // Cleared up front, so a request raised after this point stands for another pass.
  change_flags &= ~CHANGE_LAYOUT;
  const int L = static_cast<int>(lines.size());
  const int R = RowCount();
  bool changed = L != line_count || R != row_count;
  line_count = L;
  row_count = R;

  float side, V, cw;
  // With a side width of 80, a size of 400 and 4 lines, the view is 320 and each cell 80 wide. The
  // minimum of 1 keeps the width usable as a divisor.
  if (Explicit(side_width)) {
    side = side_width;
    V = std::max(size[0] - side, 0.0f);
    cw = explicit_cell_size[0] > 0 ? explicit_cell_size[0] : std::max(V / std::max(L, 1), 1.0f);
  } else {
    const bool held_text = std::any_of(held_items.begin(), held_items.end(),
                                       [](const CMenu2Item& i) { return !i.text.empty(); });
    // Held items with text take one extra column as wide as a cell: 400 with 3 lines gives cells
    // of 100, a side of 100 and a view of 300. Without such text the side has no width.
    const int s = held_text ? 1 : 0;
    cw = explicit_cell_size[0] > 0 ? explicit_cell_size[0] : std::max(size[0] / std::max(L + s, 1), 1.0f);
    side = s * cw;
    V = std::max(size[0] - side, 0.0f);
  }
  const float ch = Explicit(explicit_cell_size[1]) ? explicit_cell_size[1] : LineHeight();
  const float header = Explicit(header_height) ? header_height : (HasLineHeaders() ? ch : 0.0f);
  const float H = std::max(size[1] - header, 0.0f);

  // Dependent work is requested only if some size, count or scroll need differs from the last
  // pass.
  if (changed || view_size[0] != V || view_size[1] != H || cell_size[0] != cw || cell_size[1] != ch ||
      header_cell_size[0] != cw || header_cell_size[1] != header || side_cell_size[0] != side ||
      side_cell_size[1] != ch) {
    view_size[0] = V;
    view_size[1] = H;
    cell_size[0] = cw;
    cell_size[1] = ch;
    header_cell_size[0] = cw;
    header_cell_size[1] = header;
    side_cell_size[0] = side;
    side_cell_size[1] = ch;
    changed = true;
  }
  // Content is at least as large as the view, so the scroll range is not negative.
  const float content_w = std::max(V, cw * std::max(L, 1));
  const float content_h = std::max(H, ch * std::max(R, 1));
  if (content_w != content_size[0] || content_h != content_size[1]) changed = true;
  content_size[0] = content_w;
  content_size[1] = content_h;
  // The excess is cut to whole pixels: 300.6 in a view of 300 does not scroll, 301 does.
  const uint8_t h_needed = static_cast<float>(TruncateToInt(content_w - V)) > 0 ? 1 : 0;
  const uint8_t v_needed = static_cast<float>(TruncateToInt(content_h - H)) > 0 ? 1 : 0;
  if (h_needed != h_scroll_needed || v_needed != v_scroll_needed) changed = true;
  h_scroll_needed = h_needed;
  v_scroll_needed = v_needed;

  change_flags |= CHANGE_LAID_OUT;
  if (changed) {
    change_flags |= 0x06000F30u;
    if (cursor_appearance && cursor_appearance->full_row) change_flags |= CHANGE_GEOMETRY;
  }
}

void CMenu2::UpdateGeometry() {
  if (change_flags & CHANGE_POSITION) change_flags |= CHANGE_CONTROLS;
  // Applying the scroll again clamps it to sizes that may have shrunk. It can raise change flags,
  // which is why the two handled here are cleared after it.
  SetScroll(scroll);
  change_flags &= ~(CHANGE_GEOMETRY | CHANGE_POSITION);
  const float cw = cell_size[0], ch = cell_size[1];
  // The cell whose edge lies nearest the scroll offset, not the first one touched: 40 with cells
  // of 24 gives 1.67 + 0.5, cut to 2. The counts cap the result.
  const Cell first{std::min(TruncateToInt(applied_scroll[0] / cw + 0.5), line_count),
                   std::min(TruncateToInt(applied_scroll[1] / ch + 0.5), row_count)};
  const float px = position[0], py = position[1];
  const float side = size[0] - view_size[0];
  const float header = size[1] - view_size[1];
  // Screen position of that first cell. With px 10, a side of 100, scroll 130 and cells of 60, the
  // first line is 2 and the origin 110 - 130 + 120 = 100.
  const float origin_x = px + side - applied_scroll[0] + first.line * cw;
  const float origin_y = py + header - applied_scroll[1] + first.index * ch;
  const bool moved = first != first_visible || origin_x != grid_origin[0] || origin_y != grid_origin[1];
  first_visible = first;
  grid_origin[0] = origin_x;
  grid_origin[1] = origin_y;
  // The last pixel inside the area, hence the -1; scroll_area below holds exclusive right and
  // bottom edges.
  area_last_pixel[0] = px + side + view_size[0] - 1;
  area_last_pixel[1] = py + header + view_size[1] - 1;
  // Headers follow the horizontal scroll but keep the menu's top, while the side column follows
  // the vertical scroll and keeps the menu's left.
  header_origin[0] = origin_x;
  header_origin[1] = py;
  side_origin[0] = px;
  side_origin[1] = origin_y;
  scroll_area[0] = px + side;
  scroll_area[1] = py + header;
  scroll_area[2] = px + size[0];
  scroll_area[3] = py + size[1];

  const platform::win::RECT screen = MenuBackBufferRect();
  // Must come first, because the side and header clips take their top and left from its clamped
  // result.
  ClampGroup(cell_clips, scroll_area[0], scroll_area[1], scroll_area[2], scroll_area[3], screen.right, screen.bottom);
  ClampGroup(side_clips, px, static_cast<float>(cell_clips[0].top), px + side, py + size[1], screen.right,
             screen.bottom);
  ClampGroup(header_clips, static_cast<float>(cell_clips[0].left), py, px + size[0], py + header, screen.right,
             screen.bottom);
  change_flags |= CHANGE_LAID_OUT;
  // Refresh places the cursor relative to these origins, so a shift has to mark it.
  if (moved) change_flags |= CHANGE_CURSOR;
}

// Replaces kAutoSize with real values in three dependent steps: side and header, then the size
// that includes them, then the position that centres the size. Resolved values overwrite the
// marker, so items added later do not resize the menu unless kAutoSize is set again.
void CMenu2::AutoSize() {
  D3DFont* f = GetFont().get();
  const float line_height = f != nullptr ? FontLineHeight(f, 20) : FontLineHeight(nullptr, 20);
  if (side_width == kAutoSize || header_height == kAutoSize) {
    float side = side_width, header = header_height;
    if (side == kAutoSize) {
      int widest = 0;
      for (const CMenu2Item& item : held_items) widest = std::max(widest, MeasureWidth(f, item, true));
      side = static_cast<float>(widest);
    }
    if (header == kAutoSize) header = HasLineHeaders() ? line_height : 0.0f;
    if (side != side_width || header != header_height) {
      side_width = side;
      header_height = header;
      change_flags |= 0x01000001u;
    }
  }
  if (size[0] == kAutoSize || size[1] == kAutoSize) {
    float w = size[0], h = size[1];
    if (w == kAutoSize) {
      int widest = 0;
      for (const SLine& line : lines) {
        for (const CMenu2Item& item : line.items) widest = std::max(widest, MeasureWidth(f, item, true));
        widest = std::max(widest, MeasureWidth(f, line.header, false));
      }
      for (const CMenu2Item& item : held_items) widest = std::max(widest, MeasureWidth(f, item, true));
      // Adding 0.9 before the cut rounds fractions up while whole numbers stay: 120.3 becomes 121
      // and 120 remains 120.
      w = static_cast<float>(TruncateToInt(widest + side_width + 0.9));
    }
    if (h == kAutoSize) {
      size_t most = 0;
      for (const SLine& line : lines) most = std::max(most, line.items.size());
      const double rows = std::max(most * static_cast<double>(line_height), held_items.size() * static_cast<double>(line_height));
      h = static_cast<float>(TruncateToInt(rows + header_height + 0.9));
    }
    if (w != size[0] || h != size[1]) {
      size[0] = w;
      size[1] = h;
      change_flags |= 0x01000001u;
    }
  }
  if (position[0] == kAutoSize || position[1] == kAutoSize) {
    const platform::win::RECT limits = ScreenLimits();
    float x = position[0], y = position[1];
    // Centred within the limits: a width of 400 between 0 and 1280 gives 440.
    if (x == kAutoSize) x = static_cast<float>(limits.left + TruncateToInt((limits.right - limits.left - size[0]) * 0.5 + 0.5));
    if (y == kAutoSize) y = static_cast<float>(limits.top + TruncateToInt((limits.bottom - limits.top - size[1]) * 0.5 + 0.5));
    SetPosition(x, y);
  }
}

bool CMenu2::SetScroll(const float s[2]) { return SetScroll(s[0], s[1]); }

// True means the applied offset moved. False also covers a request that clamps to the present
// scroll, or one that snaps to the same applied place.
bool CMenu2::SetScroll(float sx, float sy) {
  while (change_flags & CHANGE_LAYOUT) Relayout();
  // fmin/fmax: a NaN request clamps to an end instead of reaching the drawing.
  const float y = v_scroll_needed ? std::fmax(std::fmin(sy, content_size[1] - view_size[1]), 0.0f) : 0.0f;
  // Content 500 in a view of 300 allows 0 to 200, so 250 becomes 200. An axis that needs no
  // scrolling is held at 0.
  const float x = h_scroll_needed ? std::fmax(std::fmin(sx, content_size[0] - view_size[0]), 0.0f) : 0.0f;
  if (x == scroll[0] && y == scroll[1]) return false;
  scroll[0] = x;
  scroll[1] = y;
  return ApplyScroll();
}

// `scroll` keeps the exact offset and `applied_scroll` the snapped one, so small steps add up:
// with cells of 24, offsets 10 and then 20 apply as 0 and then 24. Without snapping the offset is
// rounded to a whole pixel.
bool CMenu2::ApplyScroll() {
  while (change_flags & CHANGE_LAYOUT) Relayout();
  const auto snap = [](bool on, float v, float unit) {
    if (on && unit > 0) return std::round(v / unit) * unit;
    return std::round(v);
  };
  const float x = snap(snap_scroll_x != 0, scroll[0], cell_size[0]);
  const float y = snap(snap_scroll_y != 0, scroll[1], cell_size[1]);
  bool result = false;
  if (x != applied_scroll[0] || y != applied_scroll[1]) {
    applied_scroll[0] = x;
    applied_scroll[1] = y;
    change_flags |= 0x06000F30u;
    // The cells have moved under a pointer that may be still, so a pointer event is forced.
    CWidgets::GetInstance().force_pointer_event = 1;
    result = true;
  }
  if (on_scroll) {
    // Keeps a shared menu alive if the callback drops the last other reference to it. The callback
    // runs even when the applied offset stayed the same.
    std::shared_ptr<CWidget> hold = weak_from_this().lock();
    on_scroll(*this, scroll, applied_scroll);
  }
  return result;
}

// Moves just far enough to show the cell, ignoring overlaps of up to one pixel. If the area ends
// at 300 and the cell at 334, the scroll grows by 34. A cell reaching past both sides is aligned
// by its left or top edge, which is tested first.
bool CMenu2::ScrollToCell(const Cell& cell) {
  RunPending();
  const SRectF r = GetCellRect(cell);
  float t[2] = {scroll[0], scroll[1]};
  const float* A = scroll_area;
  if (A[0] > r.left + 1) {
    t[0] -= A[0] - r.left;
  } else if (A[2] < r.right - 1) {
    t[0] -= A[2] - r.right;
  }
  if (A[1] > r.top + 1) {
    t[1] -= A[1] - r.top;
  } else if (A[3] < r.bottom - 1) {
    t[1] -= A[3] - r.bottom;
  }
  return SetScroll(t);
}

SRectF CMenu2::GetCellRect(const Cell& cell) { return GetCellRect(cell, nullptr, nullptr); }

// The cell is not checked against the counts, so positions outside the grid also get a rectangle.
SRectF CMenu2::GetCellRect(const Cell& cell, SRectF* clipped, bool* visible) {
  RunPending();
  SRectF r;
  r.left = position[0] + (size[0] - view_size[0]) - applied_scroll[0] + cell.line * cell_size[0];
  r.right = r.left + cell_size[0];
  r.top = position[1] + (size[1] - view_size[1]) - applied_scroll[1] + cell.index * cell_size[1];
  r.bottom = r.top + cell_size[1];
  if (clipped != nullptr || visible != nullptr) {
    SRectF c;
    // Both edges are held within the scroll area, so a cell wholly outside collapses to no width
    // or height and is reported as not visible.
    c.left = std::clamp(r.left, scroll_area[0], scroll_area[2]);
    c.right = std::clamp(r.right, scroll_area[0], scroll_area[2]);
    c.top = std::clamp(r.top, scroll_area[1], scroll_area[3]);
    c.bottom = std::clamp(r.bottom, scroll_area[1], scroll_area[3]);
    if (clipped != nullptr) *clipped = c;
    if (visible != nullptr) *visible = c.left < c.right && c.top < c.bottom;
  }
  return r;
}

// A given page size wins on its axis. Otherwise it is the number of whole cells in the view, at
// least 1: 300 over 24 gives 12.
GridT<int, int> CMenu2::GetPageSize() {
  if (page_size[0] > 0 && page_size[1] > 0) return {page_size[0], page_size[1]};
  RunPending();
  const auto count = [](int given, float view, float unit) {
    if (given > 0) return given;
    if (unit == 0) return 1;
    return std::max(TruncateToInt(view / unit), 1);
  };
  return {count(page_size[0], view_size[0], cell_size[0]), count(page_size[1], view_size[1], cell_size[1])};
}

// Returns the clamped offset before snapping; drawing positions use applied_scroll instead.
const float* CMenu2::GetScroll() {
  RunPending();
  return scroll;
}

const float* CMenu2::GetScrollArea() {
  RunPending();
  return scroll_area;
}

// 0 is active with focus, 1 active without it and 2 inactive.
int CMenu2::DrawState() const {
  if (!IsActive()) return 2;
  return focused ? 0 : 1;
}

void CMenu2::Refresh() {
  // Geometry has to be settled first, both because it may mark the cursor and because the position
  // below is built from it.
  RunPending();
  if (!(change_flags & CHANGE_CURSOR)) return;
  SetCursor(cursor, false);
  change_flags &= ~CHANGE_CURSOR;
  const float x = (cursor.line - first_visible.line) * cell_size[0] + grid_origin[0];
  const float y = (cursor.index - first_visible.index) * cell_size[1] + grid_origin[1];
  if (cursor_param.x != x || cursor_param.y != y) {
    cursor_param.x = x;
    cursor_param.y = y;
    // The stored transform belongs to the old place and is dropped with it.
    cursor_param.transform = nullptr;
  }
  const CMenu2Item* item = GetItem(cursor);
  // GetItem raises change flags of its own, so the cursor flag is cleared once more after the
  // call.
  change_flags &= ~CHANGE_CURSOR;
  // Item flag 0x02 hides the cursor; a cell without an item does not.
  cursor_visible = show_cursor && !(item != nullptr && (item->flags & 0x02)) ? 1 : 0;
  if (cursor_appearance) {
    const uint8_t frozen = !(IsActive() && focused) ? 1 : 0;
    const int state = DrawState();
    // Restarting only on a real change lets a running animation continue through ordinary
    // refreshes.
    if (frozen != cursor_appearance->frozen || state != cursor_appearance->state) {
      cursor_appearance->frozen = frozen;
      cursor_appearance->state = state;
      cursor_appearance->ResetAnimation();
    }
  }
}

}  // namespace menu2
