/*
 * Lays out and draws the table of controls. The constructor works out the geometry once from the
 * given screen: cell sizes, coloured quads, frame and grid lines. apply_opacity rewrites the alpha
 * of quads, lines and fonts, and draw replays the prepared data from back to front: backdrop,
 * quads, grid, frame, texts. Cell texts are fetched and measured on first use, then cached. A
 * device reset callback looks after the two line objects while the table lives.
 */
#include "interface/hud/manual_draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/graphics/drawing/graphic_defaults.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/text/d3d_font.h"
#include "device/text/markup_text.h"
#include "interface/hud/input_key_text.h"
#include "menu2/bokeh.h"
#include "menu2/menu_font.h"
#include "platform/gfx/d3dx/d3dx_line.h"
#include "vlib/math/rounding.h"

namespace velkor::Interface {
namespace {

constexpr std::uint32_t kHeaderColour = 0xb300000e;
constexpr std::uint32_t kLabelColour = 0xb3113172;
constexpr std::uint32_t kBodyColour = 0xb3222121;
constexpr std::uint32_t kFontFlags = 0x10c00;
constexpr float kDefaultPlacement = 0.55f;
// Text rows of the body lines from top to bottom. 316 is left out, so a row cannot be computed
// from its line's place. The list must hold row_count - 1 entries, because draw indexes it with k
// - 1.
constexpr std::int32_t kBodyRows[] = {308, 309, 310, 311, 312, 313, 314, 315, 317, 318, 319, 320, 321};

float floor_of_rounded(double value) { return static_cast<float>(std::floor(round_half_even(value))); }

// Returns null without a device or when creation fails, which draw_polyline, on_reset and the
// destructor all accept. The caller owns the returned reference.
ID3DXLine* make_line(float width) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  ID3DXLine* line = nullptr;
  if (device == nullptr || FAILED(D3DXCreateLine(device, &line)) || line == nullptr) return nullptr;
  line->SetWidth(width);
  line->SetAntialias(1);
  return line;
}

std::shared_ptr<D3DFont> make_font(double scale, bool header) {
  // Scale 1 gives size 20 and scale 1.5 gives 30.
  const int size = static_cast<int>(scale * 16.0 * 125.0 / 100.0);
  std::shared_ptr<D3DFont> font = menu2::GetFont(size, 2, header, 0, std::numeric_limits<float>::quiet_NaN());
  if (font) {
    font->flags = kFontFlags;
    font->defaultColor = 0xFFFFFFFF;
    font->pendingColor = 0;
  }
  return font;
}

void draw_polyline(ID3DXLine* line, const std::vector<D3DXVECTOR2>& points, std::uint32_t colour) {
  if (line == nullptr || points.empty()) return;
  line->Begin();
  line->Draw(points.data(), static_cast<std::uint32_t>(points.size()), colour);
  line->End();
}

}  // namespace

manual_screen_t current_manual_screen() {
  const std::shared_ptr<const D3DVIEWPORT9> viewport = graphic::default_viewport();
  return {graphic::content_scale(), static_cast<float>(viewport->X), static_cast<float>(viewport->Y),
          static_cast<float>(viewport->Width), static_cast<float>(viewport->Height)};
}

float manual_line_width(double scale, int w) {
  // Flooring the half and doubling it gives an even number, and the 1 makes it odd. At scale 1, w
  // 3 goes 3.75, 1.875, 1 and ends at 3, while w 1 ends at 1.
  return static_cast<float>(std::floor(scale * w * 125.0 / 100.0 * 0.5) * 2.0 + 1.0);
}

std::pair<float, float> manual_cell_scale(float cell_width, float text_width) {
  // Text is never widened, and a long one fills at most 97 percent of the cell. The height shrinks
  // only by the square root of the width factor, so squeezed text stays readable: 400 pixels in a
  // cell of 312 give about 0.76 across and 0.87 down.
  const float sx = std::min(1.0f, cell_width * 0.97f / text_width);
  return {sx, std::pow(sx, 0.5f)};
}

manual_draw_t::manual_draw_t(float v, double fade_time, const manual_screen_t& screen)
    : overlay_widget_t(fade_time), screen_(screen) {
  const double s = screen.scale;
  col0 = floor_of_rounded(200.0 * s);
  colw = floor_of_rounded(312.0 * s);
  rowh = floor_of_rounded(40.0 * s);
  // On the default 1280 by 720 screen at scale 1 the table is 3 * 312 + 200 = 1136 wide and 14 *
  // 40 = 560 high. With the default placement, left becomes 72 and top 160 * 0.55 = 88.
  width = 3.0f * colw + col0;
  height = static_cast<float>(row_count) * rowh;
  const float placement = std::isnan(v) ? kDefaultPlacement : v;
  left = round_half_even((screen.width - width) * 0.5f + screen.left);
  top = round_half_even((screen.height - height) * placement + screen.top);
  right = left + width;
  bottom = top + height;
  // Rounding inwards on all four sides keeps the backdrop's integer rectangle within the table.
  int_left = static_cast<int>(std::ceil(left));
  int_top = static_cast<int>(std::ceil(top));
  int_right = static_cast<int>(std::floor(right));
  int_bottom = static_cast<int>(std::floor(bottom));

  thick_line = make_line(manual_line_width(s, 3));
  thin_line = make_line(manual_line_width(s, 1));
  header_font = make_font(s, true);
  body_font = make_font(s, false);
  // The callback gets this object as its data, so the destructor has to remove the same pair
  // before the memory goes.
  D3D_AddResetCallback(&manual_draw_t::on_reset, this);

  // The three quads meet at their edges without overlapping, so their translucent colours do not
  // add up anywhere.
  add_quad(left, top, right, top + rowh, kHeaderColour);
  add_quad(left, top + rowh, left + col0, bottom, kLabelColour);
  add_quad(left + col0, top + rowh, right, bottom, kBodyColour);
  frame_points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  std::vector<D3DXVECTOR2> columns;
  for (int k = 0; k < 3; ++k) {
    const float x = left + col0 + static_cast<float>(k) * colw;
    // Neighbouring lines run in opposite directions, so one strip can draw them all: each join
    // then lies on the table's top or bottom edge, where the frame is drawn over it.
    const bool down = k % 2 == 0;
    columns.emplace_back(x, down ? top : bottom);
    columns.emplace_back(x, down ? bottom : top);
  }
  grid_lines.push_back(std::move(columns));
  std::vector<D3DXVECTOR2> rows;
  for (int k = 1; k < row_count; ++k) {
    const float y = top + static_cast<float>(k) * rowh;
    const bool rightwards = k % 2 == 1;
    rows.emplace_back(rightwards ? left : right, y);
    rows.emplace_back(rightwards ? right : left, y);
  }
  grid_lines.push_back(std::move(rows));
}

manual_draw_t::~manual_draw_t() {
  D3D_RemoveResetCallback(&manual_draw_t::on_reset, this);
  if (thick_line != nullptr) thick_line->Release();
  if (thin_line != nullptr) thin_line->Release();
}

void manual_draw_t::on_reset(int phase, int succeeded, void* data) {
  auto* table = static_cast<manual_draw_t*>(data);
  for (ID3DXLine* line : {table->thick_line, table->thin_line}) {
    if (line == nullptr) continue;
    // Phase 0 makes the lines let go of their device resources. In other phases they take them up
    // again, but only after a reset that succeeded.
    if (phase == 0) line->OnLostDevice();
    else if (succeeded) line->OnResetDevice();
  }
}

void manual_draw_t::add_quad(float x0, float y0, float x1, float y1, std::uint32_t colour) {
  // Taken before the corners are added, so the indices point at this quad: the second one starts
  // at 4 and gets 4, 5, 6, 6, 7, 4.
  const auto first = static_cast<std::uint16_t>(quad_vertices.size());
  for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}}) {
    quad_vertices.push_back({x, y, 0.0f, 1.0f, colour});
    quad_colours.push_back(colour);
  }
  for (const std::uint16_t corner : {0, 1, 2, 2, 3, 0}) quad_indices.push_back(static_cast<std::uint16_t>(first + corner));
}

void manual_draw_t::apply_opacity() {
  for (std::size_t index = 0; index < quad_vertices.size(); ++index) {
    // Starts from the untouched colour in quad_colours, not from the vertex, so repeated calls do
    // not multiply the fade. An alpha of 0xb3 is 179, and opacity 0.5 turns it into 89.
    const double alpha = static_cast<double>(quad_colours[index] >> 24) * opacity;
    quad_vertices[index].colour = (static_cast<std::uint32_t>(alpha) << 24) | (quad_colours[index] & 0x00FFFFFFu);
  }
  line_colour = (static_cast<std::uint32_t>(opacity * 255.0) << 24) | 0x00FFFFFFu;
  for (D3DFont* font : {header_font.get(), body_font.get()}) {
    if (font == nullptr) continue;
    font->defaultColor = line_colour;
    font->pendingColor = 0;
  }
}

void manual_draw_t::draw() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  const graphic::screen_state_guard_t screen;
  D3DVIEWPORT9 saved_viewport{};
  const bool viewport_saved = SUCCEEDED(device->GetViewport(&saved_viewport));
  // Vertices carry absolute screen positions with the area's offset included, so the viewport
  // starts at 0 and is larger by that offset: left 16 and width 1280 need 1296.
  const D3DVIEWPORT9 whole{0, 0, static_cast<std::uint32_t>(screen_.width + screen_.left),
                           static_cast<std::uint32_t>(screen_.height + screen_.top), 0.0f, 2000.0f};
  device->SetViewport(&whole);
  const graphic::world_matrix_guard_t world;

  const platform::win::RECT area{int_left, int_top, int_right, int_bottom};
  menu2::DrawBokeh(backdrop_, &area, static_cast<float>(opacity));
  {
    // These vertices are already in screen space. The inner scope ends the three guards before
    // lines and texts are drawn.
    const graphic::fvf_guard_t format(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    const graphic::texture_guard_t texture;
    const graphic::blend_guard_t blend;
    graphic::default_blend()->apply();
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<std::uint32_t>(quad_vertices.size()),
                                   static_cast<std::uint32_t>(quad_indices.size() / 3), quad_indices.data(),
                                   D3DFMT_INDEX16, quad_vertices.data(), sizeof(vertex_t));
  }
  for (const std::vector<D3DXVECTOR2>& grid : grid_lines) draw_polyline(thin_line, grid, line_colour);
  // The thick frame comes after the thin grid to cover its ends and joins.
  draw_polyline(thick_line, frame_points, line_colour);

  draw_row(header_font, header_row, top);
  for (int k = 1; k < row_count; ++k) draw_row(body_font, kBodyRows[k - 1], top + static_cast<float>(k) * rowh);
  // If GetViewport failed, saved_viewport is still all zero and must not be set.
  if (viewport_saved) device->SetViewport(&saved_viewport);
}

void manual_draw_t::draw_row(const std::shared_ptr<D3DFont>& font, std::int32_t row, float y) {
  // Column 0 is the label column with its own width; the device columns follow at equal widths.
  draw_cell(font, row, 0, left, col0, y);
  for (int column = 1; column <= 3; ++column) {
    draw_cell(font, row, column, left + col0 + static_cast<float>(column - 1) * colw, colw, y);
  }
}

const manual_draw_t::cell_text_t& manual_draw_t::cell_text(const std::shared_ptr<D3DFont>& font, std::int32_t row,
                                                           int column) {
  // The font is part of the key because the header and body fonts share this cache and measure
  // differently.
  const auto key = std::make_tuple(font.get(), row, column);
  const auto found = text_cache_.find(key);
  if (found != text_cache_.end()) return found->second;
  cell_text_t cell;
  cell.text = get_input_key_text(row, column, 1, false);
  TextSize size;
  font->GetTextExtent(&size, cell.text.c_str(), cell.text.c_str() + cell.text.length(), font->flags, nullptr,
                      font->iconSheet.get());
  cell.width = static_cast<float>(size.cx);
  cell.height = static_cast<float>(size.cy);
  // Map entries stay in place when others are added, so the returned reference survives later
  // insertions.
  return text_cache_.emplace(key, std::move(cell)).first->second;
}

void manual_draw_t::draw_cell(const std::shared_ptr<D3DFont>& font, std::int32_t row, int column, float x, float w,
                              float y) {
  if (!font) return;
  const cell_text_t& cell = cell_text(font, row, column);
  if (cell.text.empty()) return;
  std::uint32_t flags = font->flags & ~7u;
  if (column == 2) flags |= kMarkupPlain;
  const auto [sx, sy] = manual_cell_scale(w, cell.width);
  const float scale[2] = {sx, sy};
  const float origin[2] = {0.0f, 0.0f};
  // Centres the squeezed text by its scaled size. A text 100 wide at scale 1 in a cell 312 wide at
  // x 272 starts at 272 + 156 - 50 = 378.
  const float tx = x + w * 0.5f - cell.width * 0.5f * sx;
  const float ty = y + rowh * 50.0f / 100.0f - cell.height * 0.5f * sy;
  font->Draw(tx, ty, origin, 1, cell.text.c_str(), cell.text.c_str() + cell.text.length(), scale, flags,
             font->defaultColor, &font->pendingColor, &font->currentColor, font->iconSheet.get());
}

}  // namespace velkor::Interface
