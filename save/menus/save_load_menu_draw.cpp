// Drawing of the save/load menu: slot cells, the bars' highlights, the header image, prompt and
// bin, the dragged slot under the pointer, and the frame with its separator lines.
#include <cmath>
#include <cstring>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/text/d3d_font.h"
#include "menu2/frame_images.h"
#include "menu2/menu_font.h"
#include "save/menus/save_load_menu.h"
#include "save/menus/toplevel_links.h"
#include "scene/links/scene_links.h"

namespace velkor::save {
namespace {

using menu2::CMenu2;
using menu2::CMenu2Item;

// Adds up from 0x004 for the pretransformed position, 0x040 for the diffuse colour and 0x100 for
// one texture coordinate pair.
constexpr uint32_t kScreenQuadFvf = 0x144;  // XYZRHW | DIFFUSE | TEX1

// Field order and sizes must match kScreenQuadFvf, because Direct3D reads the vertices by that
// code alone. A field added or moved here needs the code changed with it.
struct quad_vertex_t {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

IDirect3DDevice9Ex* MenuDevice() { return velkor::graphic::current_device(); }

// A filled rectangle over whole pixels.
void FillSlotRect(float left, float top, float right, float bottom, uint32_t colour) {
  // Zero alpha is how draw_item and draw_bar_item say "no background", so such a call costs no
  // draw.
  if ((colour >> 24) == 0) return;
  // Direct3D 9 puts pixel centres on whole coordinates, so the edges are moved back by half a
  // pixel to fall between pixels. A rectangle from 10 to 20 becomes 9.5 to 19.5 and covers exactly
  // pixels 10 to 19.
  const quad_vertex_t quad[4] = {
      {left - 0.5f, top - 0.5f, 0, 1, colour, 0, 0},
      {right - 0.5f, top - 0.5f, 0, 1, colour, 1, 0},
      {left - 0.5f, bottom - 0.5f, 0, 1, colour, 0, 1},
      {right - 0.5f, bottom - 0.5f, 0, 1, colour, 1, 1},
  };
  D3DTexture::DrawPrimitive(nullptr, kScreenQuadFvf, quad, sizeof(quad_vertex_t));
}

uint32_t ColourWithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

// The factor darkens red, green and blue, and alpha scales opacity alone. Results are clamped to
// 0..255 and truncated: white with factor 0.4 gives 102 a channel, so 0xFF666666, and white with
// alpha 0.5 gives 127.5, so 0x7FFFFFFF.
uint32_t ScaledColour(uint32_t colour, float factor, float alpha) {
  auto channel = [&](int shift) {
    const float v = static_cast<float>((colour >> shift) & 0xFF) * factor;
    return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
  };
  const float a = static_cast<float>(colour >> 24) * alpha;
  return channel(0) | channel(8) | channel(16) | (static_cast<uint32_t>(a < 0 ? 0 : a > 255 ? 255 : a) << 24);
}

// Positions are floored so that glyphs land on whole pixels even when centring yields a fraction.
// A null font or an empty text draws nothing, which lets callers pass optional lines unchecked.
void DrawMenuText(D3DFont* font, float x, float y, const std::string& text, uint32_t colour) {
  if (font == nullptr || text.empty()) return;
  // One x, y pair with a count of 1. The outline passes use the same parameter with 4 and 8 pairs
  // to stamp the text several times in one call.
  const float origin[2] = {0, 0};
  D3DCOLOR pending = 0, current = 0;
  font->Draw(std::floor(x), std::floor(y), origin, 1, text.data(), text.data() + text.size(), nullptr, font->flags,
             colour, &pending, &current, nullptr);
}

// The outline at a third of its alpha two pixels out on the four sides, then at full alpha on
// the eight neighbours, then the text.
void DrawMenuOutlinedText(D3DFont* font, float x, float y, const std::string& text, uint32_t colour, uint32_t outline) {
  if (font == nullptr || text.empty()) return;
  D3DCOLOR pending = 0, current = 0;
  if (outline != 0) {
    static constexpr float kFar[8] = {-2, 0, 2, 0, 0, -2, 0, 2};
    static constexpr float kNear[16] = {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1};
    // For an opaque outline 255 / 3 gives an alpha of 85, a soft rim beyond the solid one.
    const uint32_t third = ColourWithAlpha(outline, (outline >> 24) / 3);
    font->Draw(std::floor(x), std::floor(y), kFar, 4, text.data(), text.data() + text.size(), nullptr, font->flags,
               third, &pending, &current, nullptr);
    pending = 0;
    font->Draw(std::floor(x), std::floor(y), kNear, 8, text.data(), text.data() + text.size(), nullptr, font->flags,
               outline, &pending, &current, nullptr);
    pending = 0;
  }
  // The text goes last because the outline stamps overlap the glyphs and would otherwise cover
  // them.
  DrawMenuText(font, x, y, text, colour);
}

float MenuTextWidth(D3DFont* font, const std::string& text) {
  if (font == nullptr || text.empty()) return 0;
  TextSize size{};
  font->GetTextExtent(&size, text.data(), text.data() + text.size(), 0, nullptr, nullptr);
  return static_cast<float>(size.cx);
}

void DrawMenuImage(D3DTexture* texture, float x, float y, float width, float height, uint32_t colour = 0xFFFFFFFFu) {
  if (texture == nullptr) return;
  // The destination is given as left, top, right and bottom edges, not as a position and a size.
  const float dest[4] = {x, y, x + width, y + height};
  texture->Draw(dest, nullptr, colour, 0.0f);
}

// Changes the mip filter of sampler 0 for one scope. The old value has to be read before the new
// one is set, and it is put back only if that read succeeded, since otherwise `saved` is just its
// initial zero.
struct sampler_guard_t {
  explicit sampler_guard_t(uint32_t mip_filter) {
    if (IDirect3DDevice9Ex* d = MenuDevice()) {
      saved_ok = SUCCEEDED(d->GetSamplerState(0, D3DSAMP_MIPFILTER, &saved));
      d->SetSamplerState(0, D3DSAMP_MIPFILTER, mip_filter);
    }
  }
  ~sampler_guard_t() {
    if (IDirect3DDevice9Ex* d = MenuDevice(); d != nullptr && saved_ok) d->SetSamplerState(0, D3DSAMP_MIPFILTER, saved);
  }
  uint32_t saved = 0;
  bool saved_ok = false;
};

// The same pattern for one render state. Each instance must be a named local: an unnamed temporary
// would restore the state at the end of its own statement.
struct render_state_guard_t {
  render_state_guard_t(D3DRENDERSTATETYPE s, uint32_t value) : state(s) {
    if (IDirect3DDevice9Ex* d = MenuDevice()) {
      ok = SUCCEEDED(d->GetRenderState(state, &saved));
      d->SetRenderState(state, value);
    }
  }
  ~render_state_guard_t() {
    if (IDirect3DDevice9Ex* d = MenuDevice(); d != nullptr && ok) d->SetRenderState(state, saved);
  }
  D3DRENDERSTATETYPE state;
  uint32_t saved = 0;
  bool ok = false;
};

}  // namespace

// Needs layout, kind, font_size and no_operations to be final, since font sizes, the header image
// and the bin's rectangle are worked out from them here and not again while drawing.
void save_load_menu_t::load_resources() {
  const bool face_two = (ToplevelLinks().machine_windows_flags() & 1u) != 0;
  // Both tables run parallel to line_fonts and to the texts in draw_slot: number, date, caption,
  // label, badge text. Reordering one means reordering all of them.
  static constexpr int kHeights[5] = {15, 12, 15, 12, 15};
  static constexpr int kFaces[5] = {0, 1, 1, 0, 1};
  for (size_t i = 0; i < line_fonts.size(); ++i) {
    line_fonts[i] = menu2::GetFont(layout.length(kHeights[i]), face_two ? 2 : kFaces[i], false, 0, 0.0f);
  }
  prompt_font = menu2::GetFont(layout.length(22), face_two ? 2 : 1, false, 0, 0.0f);
  // The bars carry Japanese words: a Japanese face at the overlay's text size.
  bar_font = menu2::GetFont(static_cast<int>(font_size), face_two ? 2 : 1, false, 0, 0.0f);
  // Indexed directly by save_load_kind, so the names must stay in the order of that enum and a new
  // kind needs an entry.
  static constexpr const char* kHeaderImages[5] = {"load", "save", "import_src", "export_src", "export_dest"};
  new_image = menu2::ShareTexture(menu2::LoadMenuTexture("new"));
  quick_image = menu2::ShareTexture(menu2::LoadMenuTexture("quick"));
  empty_thumbnail = menu2::ShareTexture(menu2::LoadMenuTexture("thumbnail_empty"));
  header_image = menu2::ShareTexture(menu2::LoadMenuTexture(kHeaderImages[kind]));
  // Without operations there is no bin, and the null image also makes pointer_on_bin answer false.
  if (!no_operations) bin_image = menu2::ShareTexture(menu2::LoadMenuTexture("bin"));
  if (bin_image) {
    // layout.scale includes the factor 1.25 for virtual units, but images are stored in pixels for
    // a screen scale of 1. Dividing it out leaves the screen scale: 1.875 / 1.25 = 1.5, so an
    // image 64 pixels wide is drawn 96 wide.
    const float scale = static_cast<float>(layout.scale / 1.25);
    const float w = static_cast<float>(bin_image->imageWidth) * scale;
    const float h = static_cast<float>(bin_image->imageHeight) * scale;
    const float left = layout.grid_left + layout.grid_width + static_cast<float>(layout.length(12));
    const float bottom = layout.grid_top + layout.grid_height;
    // Stands 12 units right of the grid with its lower edge level with the grid's. Drawing and the
    // drop test share this rectangle, so the two cannot drift apart.
    bin_rect = {left, bottom - h, left + w, bottom};
  }
}

void save_load_menu_t::install_frame() {
  // The separator lines are computed from the layout and page count at this moment. If either
  // changes, the frame has to be installed again, and background must exist before the call.
  auto frame = std::make_shared<frame_appearance_t>(layout, page_count(), writing);
  background->frame_appearance = frame;
}

// Paints one cell from back to front: background, thumbnail, badge image, texts. The grid and the
// dragged picture both use it, so position and state come in as arguments rather than from the
// menu's fields.
void save_load_menu_t::draw_slot(const slot_item_t& it, float x, float y, bool disabled, bool dimmed_thumbnail,
                                 float thumbnail_alpha, uint32_t background_colour) const {
  FillSlotRect(x, y, x + layout.cell_width, y + layout.cell_height, background_colour);
  // Positions past the last slot keep their background but get no thumbnail, not even the empty
  // one.
  if (it.blank) return;
  const float m = layout.thumbnail_margin;
  const float tx = x + m, ty = y + m;
  D3DTexture* picture = it.thumbnail ? it.thumbnail.get() : empty_thumbnail.get();
  {
    // The filter setting is on when it asks for point filtering (1), as the scene core reads it.
    const bool point_mips = scene_links::shell().texture_filter_2d() == 1 && !it.thumbnail_flag;
    // The guard's block ends right after the thumbnail, so the badge and the texts are drawn with
    // the previous filter again.
    sampler_guard_t mips(point_mips ? D3DTEXF_POINT : D3DTEXF_NONE);
    DrawMenuImage(picture, tx, ty, layout.thumbnail_width, layout.thumbnail_height,
              ScaledColour(0xFFFFFFFFu, dimmed_thumbnail ? 0.4f : 1.0f, thumbnail_alpha));
  }
  // Laid over the thumbnail's top left corner at the image's own size. It is neither dimmed nor
  // faded, even when the thumbnail is.
  if (it.badge_image) {
    const float scale = static_cast<float>(layout.scale / 1.25);
    DrawMenuImage(it.badge_image.get(), tx, ty, static_cast<float>(it.badge_image->imageWidth) * scale,
              static_cast<float>(it.badge_image->imageHeight) * scale);
  }
  static constexpr uint32_t kColours[5] = {0xFFFFFFFFu, 0xFFC0FFC0u, 0xFFFFFFFFu, 0xFFFFFF80u, 0xFFFFFF80u};
  const std::string* lines[5] = {&it.number, &it.date_time, &it.caption, &it.label, &it.badge_text};
  const float text_left = tx + layout.thumbnail_width + m;
  // Each offset is rounded by itself: at scale 1.25 the date starts 55 pixels right of the number.
  // The badge text is measured from the cell's right edge, so it stays put whatever the
  // thumbnail's width.
  const float positions[5][2] = {
      {text_left, y + static_cast<float>(layout.length(4))},
      {text_left + static_cast<float>(layout.length(44)), y + static_cast<float>(layout.length(6))},
      {text_left, y + static_cast<float>(layout.length(26))},
      {text_left, y + static_cast<float>(layout.length(48))},
      {x + layout.cell_width - static_cast<float>(layout.length(50)), y + static_cast<float>(layout.length(64))},
  };
  for (int i = 0; i < 5; ++i) {
    const uint32_t colour = disabled ? 0xFF7F7F7Fu : kColours[i];
    // An outline of 0 skips both outline passes, which leaves the label of an enabled slot bare. A
    // disabled slot outlines all five lines in dark grey.
    const uint32_t outline = disabled ? 0xFF303030u : (i == 3 ? 0u : 0xFF000000u);
    DrawMenuOutlinedText(line_fonts[static_cast<size_t>(i)].get(), positions[i][0], positions[i][1], *lines[i], colour,
                         outline);
  }
}

void save_load_menu_t::draw_item(const CMenu2&, const CMenu2Item::SDrawParam& p) const {
  // The grid's items carry their slot number as an integer payload. Items with another payload, or
  // with a slot that has no entry, are left undrawn.
  if (p.item == nullptr || p.item->payload.type() != any::CAny::int_type) return;
  const int s = static_cast<int>(p.item->payload.int_value());
  const slot_item_t* it = item(s);
  if (it == nullptr) return;
  uint32_t background_colour = 0;
  // Tested first so that the pending slot shows red even when it is also the source or the target.
  if (s == pending_slot) {
    background_colour = 0xA0FF0000u;
  } else if (s == source_slot || s == target_slot) {
    background_colour = 0x64C0FF00u;
  }
  const bool disabled = !it->selectable;
  // An unselectable empty slot normally keeps its bright placeholder. During a drag it is dimmed
  // too, so the places that cannot take the dragged slot stand out.
  const bool dimmed = disabled && (it->exists || drag_slot >= 0);
  draw_slot(*it, p.x, p.y, disabled, dimmed, 1.0f, background_colour);
}

void save_load_menu_t::draw_bar_item(const CMenu2& bar, const CMenu2Item::SDrawParam& p, bool tabs) const {
  if (p.item == nullptr || p.font == nullptr) return;
  // In the page bar the payload is a page index, in the operations bar an operation_mode. The
  // fallback of -1 matches no operation.
  const int64_t value = p.item->payload.type() == any::CAny::int_type ? p.item->payload.int_value() : -1;
  uint32_t background_colour = 0;
  bool black = false;
  if (tabs) {
    // The current page's mark wins over the source page's, so the source tab shows its own colour
    // only while another page is open.
    if (value == current_page) {
      background_colour = 0x6400FFA0u;
      black = true;
    } else if (source_slot >= 0 && value == page_of_slot(source_slot)) {
      background_colour = 0x64C0FF00u;
    }
  } else if (mode != kNoOperation) {
    // Choosing a destination is still part of the same operation, so kCopyDestination lights the
    // entry for kCopySource and kMoveDestination the one for kMoveSource. Delete maps to itself.
    const int shown = mode == kCopyDestination ? kCopySource : mode == kMoveDestination ? kMoveSource : mode;
    if (value == shown) {
      background_colour = 0x6400FFA0u;
      black = true;
    }
  }
  FillSlotRect(p.x, p.y, p.x + p.width, p.y + p.height, background_colour);
  const uint32_t colour = black ? 0xFF000000u
                                : p.state == 0 ? p.item->colour : p.state == 1 ? p.item->unfocused_colour : p.item->inactive_colour;
  // Flag 0x10 overrides even the black of a highlighted entry. The outline still follows `black`,
  // so such an entry has the inactive colour and no outline.
  const uint32_t shown = (p.item->flags & 0x10) ? p.item->inactive_colour : colour;
  bar.DrawCellText(p, p.item->text.c_str(), static_cast<int>(p.item->text.size()), shown, black ? 0 : 0xFF000000u, nullptr,
                   0x10000, &p.item->TextCache());
}

// One call draws either the fixed parts or, with preview_only, nothing but the dragged slot.
void save_load_menu_t::draw_background(const CMenu2&, bool preview_only) const {
  // The guards last until the function returns, so both branches and the early returns are
  // covered. Depth is off, and the alpha test of greater than 0 drops only fully transparent
  // pixels.
  render_state_guard_t z(D3DRS_ZENABLE, 0);
  render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
  render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 1);
  render_state_guard_t alpha_func(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  render_state_guard_t alpha_ref(D3DRS_ALPHAREF, 0);
  if (!preview_only) {
    // The appearance may be unset or of another type. The cast then gives null and just the frame
    // is skipped.
    if (auto* frame = dynamic_cast<frame_appearance_t*>(background->frame_appearance.get())) {
      // The origin is the page bar's top, not the grid's, because the frame's lines count from
      // there.
      menu2::SAppearanceParam param = menu2::MakeParam(layout.grid_left, layout.page_bar_top);
      frame->Render(param);
    }
    const float scale = static_cast<float>(layout.scale / 1.25);
    if (header_image) {
      const float w = static_cast<float>(header_image->imageWidth) * scale;
      const float h = static_cast<float>(header_image->imageHeight) * scale;
      const float margin = layout.grid_left - layout.origin_x;
      // Centred in the margin left of the grid: a margin of 200 and a width of 150 put it 25
      // pixels in.
      DrawMenuImage(header_image.get(), std::floor(layout.origin_x + (margin - w) / 2), std::floor(layout.y(20)), w, h);
    }
    if (D3DFont* font = prompt_font.get(); font != nullptr && !prompt.empty()) {
      const float width = MenuTextWidth(font, prompt);
      // The prompt is centred on 563.2 units, right of the screen's middle, which is pixel 704 at
      // scale 1.25.
      const float x = layout.x(1024 * 0.55) - width / 2;
      const float y = layout.page_bar_top - static_cast<float>(layout.length(30));
      static constexpr float kNear[16] = {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1};
      D3DCOLOR pending = 0, current = 0;
      // Outlined by hand with the eight near offsets alone, without the faint far rim that
      // DrawMenuOutlinedText would add.
      font->Draw(std::floor(x), std::floor(y), kNear, 8, prompt.data(), prompt.data() + prompt.size(), nullptr,
                 font->flags, 0xFF000000u, &pending, &current, nullptr);
      DrawMenuText(font, x, y, prompt, 0xFFC8FFFFu);
    }
    if (bin_image) DrawMenuImage(bin_image.get(), bin_rect[0], bin_rect[1], bin_rect[2] - bin_rect[0], bin_rect[3] - bin_rect[1]);
    return;
  }
  const slot_item_t* it = item(drag_slot);
  if (it == nullptr) return;
  // The offset is the cell's corner minus the pointer at the moment of the grab, so the picture
  // does not jump. Grabbed 20 pixels in, the offset is -20, and a pointer at 500 draws the slot at
  // 480.
  const float x = static_cast<float>(pointer[0]) + grab_offset[0];
  const float y = static_cast<float>(pointer[1]) + grab_offset[1];
  draw_slot(*it, x, y, false, false, 0.5f, 0xA0000000u);
}

save_load_menu_t::frame_appearance_t::frame_appearance_t(const save_load_layout_t& layout, int page_count, bool writing)
    : CStandardFrameAppearance(std::array<float, 2>{layout.grid_width, layout.page_bar_height + layout.grid_height}.data()),
      line_colour(writing ? 0xFF72869Eu : 0xFF9B7979u) {
  // Relative to the block's top left: the page bar, then the grid.
  const float bar = layout.page_bar_height;
  const float w = layout.grid_width, h = layout.grid_height;
  // Splits the grid's two columns, starting below the page bar.
  lines.push_back({w / 2, bar, w / 2, bar + h});
  // Marks the top of each of the five rows. The first line, at the bar's lower edge, also divides
  // the bar from the grid.
  for (int row = 0; row < 5; ++row) {
    const float y = bar + layout.cell_height * static_cast<float>(row);
    lines.push_back({0, y, w, y});
  }
  lines.push_back({layout.label_width, 0, layout.label_width, bar});
  // Draws each tab's right edge, the last one included. With a label 100 wide and tabs of 40 the
  // lines fall at 140, 180 and so on.
  for (int tab = 1; tab <= page_count; ++tab) {
    const float x = layout.label_width + layout.tab_width * static_cast<float>(tab);
    lines.push_back({x, 0, x, bar});
  }
}

void save_load_menu_t::frame_appearance_t::Layout() { CStandardFrameAppearance::Layout(); }

void save_load_menu_t::frame_appearance_t::Draw(const menu2::SAppearanceParam& p) {
  IDirect3DDevice9Ex* device = MenuDevice();
  if (device == nullptr) return;
  {
    // The frame's texture is tiled, which needs wrapping coordinates. The modes are put back
    // because wrapping would let later images bleed in from their opposite edge.
    uint32_t saved_u = 0, saved_v = 0;
    const bool ok_u = SUCCEEDED(device->GetSamplerState(0, D3DSAMP_ADDRESSU, &saved_u));
    const bool ok_v = SUCCEEDED(device->GetSamplerState(0, D3DSAMP_ADDRESSV, &saved_v));
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    CStandardFrameAppearance::Draw(p);
    if (ok_u) device->SetSamplerState(0, D3DSAMP_ADDRESSU, saved_u);
    if (ok_v) device->SetSamplerState(0, D3DSAMP_ADDRESSV, saved_v);
  }
  if (lines.empty()) return;
  // Kept between frames: a frame allocates nothing.
  vertices.resize(lines.size() * 2);
  // Each line takes two neighbouring vertices, as a line list expects, moved from frame
  // coordinates to the screen.
  for (size_t i = 0; i < lines.size(); ++i) {
    const line_t& l = lines[i];
    vertices[2 * i] = {p.x + l.x0, p.y + l.y0, 0, 1, line_colour};
    vertices[2 * i + 1] = {p.x + l.x1, p.y + l.y1, 0, 1, line_colour};
  }
  // Unbound so that the lines take their plain vertex colour instead of a texture left over from
  // the frame.
  device->SetTexture(0, nullptr);
  device->SetFVF(0x44);  // XYZRHW | DIFFUSE
  // The count is in lines, not vertices, and the stride of 20 bytes must match the FVF set above.
  device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<uint32_t>(lines.size()), vertices.data(), sizeof(line_vertex_t));
}

void save_load_menu_t::cursor_appearance_t::Layout() {
  // Edges on pixel centres: whole-pixel sizes, shifted by half a pixel.
  CStandardCursorAppearance::Layout();
}

}  // namespace velkor::save
