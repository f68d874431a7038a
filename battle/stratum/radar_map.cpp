/*
 * Paints a floor's two minimap pictures from its tiles and draws them as one. The base picture
 * comes from the tile kinds, the mask from the tiles' radar flags; where the mask was never
 * painted, its zero alpha hides the base. The painting functions know just a canvas, which the
 * texture class adapts to a device picture. The lasting state is in the tiles: marking sets their
 * flags as well as the mask, so the mask can be rebuilt from them after a device reset.
 */
#include "battle/stratum/radar_map.h"

#include <algorithm>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace velkor::stratum {

namespace {

constexpr std::uint32_t kGrey = 0xFF606060;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kFloor = 0xFF4040FF;
// Opaque and almost black: multiplied with the base picture it darkens an opened tile that is out
// of view, while white leaves the picture unchanged.
constexpr std::uint32_t kOpened = 0xFF010101;

bool is_wall(const ROGUE::CRogueMap& map, std::int32_t x, std::int32_t y) {
  return map.TileAt(x, y).kind == ROGUE::CRogueMap::kWall;
}

// The strips and corners of a wall tile that face non-wall tiles; outside the map counts as wall.
void wall_edges(const ROGUE::CRogueMap& map, std::int32_t p, std::int32_t x, std::int32_t y, std::int32_t t,
                std::uint32_t colour, radar_canvas_t& canvas) {
  // With p 8, tile (2, 1) spans 16 to 24 across and 8 to 16 down; open ground to the north and t 3
  // fill {16, 8, 24, 11}. Strips stay inside the tile while t is at most p.
  const std::int32_t l = x * p, u = y * p, r = l + p, b = u + p;
  auto fill = [&](radar_rect_t rect) { canvas.fill(&rect, colour); };
  if (!is_wall(map, x, y - 1)) fill({l, u, r, u + t});
  if (!is_wall(map, x - 1, y)) fill({l, u, l + t, b});
  if (!is_wall(map, x + 1, y)) fill({r - t, u, r, b});
  if (!is_wall(map, x, y + 1)) fill({l, b - t, r, b});
  // The corner squares matter where just the diagonal neighbour is open; beside an open side the
  // strip already covers them.
  if (!is_wall(map, x - 1, y - 1)) fill({l, u, l + t, u + t});
  if (!is_wall(map, x + 1, y - 1)) fill({r - t, u, r, u + t});
  if (!is_wall(map, x - 1, y + 1)) fill({l, b - t, l + t, b});
  if (!is_wall(map, x + 1, y + 1)) fill({r - t, b - t, r, b});
}

class texture_canvas_t final : public radar_canvas_t {
 public:
  explicit texture_canvas_t(D3DTexture* texture) : texture_(texture) {}
  void fill(const radar_rect_t* rect, std::uint32_t argb) override {
    if (!rect) {
      texture_->ColorFill(nullptr, argb);
      return;
    }
    const platform::win::RECT r{rect->left, rect->top, rect->right, rect->bottom};
    texture_->ColorFill(&r, argb);
  }

 private:
  D3DTexture* texture_;
};

}  // namespace

void paint_radar(const ROGUE::CRogueMap& map, std::int32_t p, radar_canvas_t& canvas) {
  canvas.fill(nullptr, 0);
  // Grey goes first and white over it: 3 grey pixels under 2 white ones leave a grey line one
  // pixel wide on the wall's inner side.
  for (std::int32_t y = 0; y < map.tile_rows; ++y)
    for (std::int32_t x = 0; x < map.tile_columns; ++x)
      if (is_wall(map, x, y)) wall_edges(map, p, x, y, 3, kGrey, canvas);
  for (std::int32_t y = 0; y < map.tile_rows; ++y) {
    for (std::int32_t x = 0; x < map.tile_columns; ++x) {
      if (is_wall(map, x, y)) {
        wall_edges(map, p, x, y, 2, kWhite, canvas);
      } else {
        const radar_rect_t whole{x * p, y * p, x * p + p, y * p + p};
        canvas.fill(&whole, kFloor);
      }
    }
  }
}

void repaint_open_tile(const ROGUE::CRogueMap& map, std::int32_t p, std::int32_t x, std::int32_t y,
                       radar_canvas_t& canvas) {
  const ROGUE::CRogueMap::Tip tile = map.TileAt(x, y);
  bool white = (tile.radar & kRadarInView) != 0;
  if (!white && tile.kind == ROGUE::CRogueMap::kWall) {
    for (std::int32_t dy = -1; dy <= 1 && !white; ++dy) {
      for (std::int32_t dx = -1; dx <= 1 && !white; ++dx) {
        const std::int32_t nx = x + dx, ny = y + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= map.tile_columns || ny >= map.tile_rows) continue;
        // One of the three flags on a neighbour is enough, but the wall's own opened or revealed
        // flag does not count.
        white = (map.TileAt(nx, ny).radar & 7u) != 0;
      }
    }
  }
  // A tile that is not white keeps what the canvas holds, so callers lay down black or transparent
  // first; this function cannot turn a white tile back.
  if (!white) return;
  const radar_rect_t whole{x * p, y * p, x * p + p, y * p + p};
  canvas.fill(&whole, kWhite);
}

void paint_open_map(const ROGUE::CRogueMap& map, std::int32_t p, radar_canvas_t& canvas) {
  canvas.fill(nullptr, 0);
  for (std::int32_t y = 0; y < map.tile_rows; ++y) {
    for (std::int32_t x = 0; x < map.tile_columns; ++x) {
      if ((map.TileAt(x, y).radar & (kRadarOpened | kRadarRevealed)) == 0) continue;
      const radar_rect_t whole{x * p, y * p, x * p + p, y * p + p};
      canvas.fill(&whole, kOpened);
    }
  }
  for (std::int32_t y = 0; y < map.tile_rows; ++y)
    for (std::int32_t x = 0; x < map.tile_columns; ++x) repaint_open_tile(map, p, x, y, canvas);
}

void mark_opened(ROGUE::CRogueMap& map, std::int32_t p, radar_canvas_t* open, std::int32_t x0, std::int32_t y0,
                 std::int32_t x1, std::int32_t y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, map.tile_columns - 1);
  y1 = std::min(y1, map.tile_rows - 1);
  for (std::int32_t y = y0; y <= y1; ++y)
    for (std::int32_t x = x0; x <= x1; ++x) map.tiles[static_cast<std::size_t>(x + y * map.tile_columns)].radar |= kRadarOpened;
  // The flags are set even without a mask. A rectangle wholly outside the map is empty after
  // clamping and ends here.
  if (!open || x0 > x1 || y0 > y1) return;
  const radar_rect_t rect{x0 * p, y0 * p, (x1 + 1) * p, (y1 + 1) * p};
  open->fill(&rect, kOpened);
  // The black fill also covered tiles in view, which get their white back here. The ring of one
  // tile around it is included because walls there may now touch a known tile.
  for (std::int32_t y = std::max(y0 - 1, 0); y <= std::min(y1 + 1, map.tile_rows - 1); ++y)
    for (std::int32_t x = std::max(x0 - 1, 0); x <= std::min(x1 + 1, map.tile_columns - 1); ++x)
      repaint_open_tile(map, p, x, y, *open);
}

radar_map_t::~radar_map_t() { release(); }

void radar_map_t::release() {
  D3DTexture::ReleaseSlot(&image);
  D3DTexture::ReleaseSlot(&open);
}

bool radar_map_t::CreateRadarMap(const ROGUE::CRogueMap& map, std::int32_t pixels_per_tile, bool with_open) {
  release();
  pixels = pixels_per_tile > 0 ? pixels_per_tile : 8;
  has_open = with_open;
  // At least one tile each way, so an empty map still asks for a size above zero; 64 by 48 tiles
  // at 8 pixels give 512 by 384.
  const auto width = static_cast<std::uint32_t>(std::max(map.tile_columns, 1) * pixels);
  const auto height = static_cast<std::uint32_t>(std::max(map.tile_rows, 1) * pixels);
  image_width = width;
  image_height = height;
  if (FAILED(CreateTexture(width, height, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &image)) || !image) {
    image = nullptr;
    return false;
  }
  texture_canvas_t canvas(image);
  paint_radar(map, pixels, canvas);
  image->SetName("RadarMap");
  if (with_open) {
    // If this fails, the base picture stays and can be drawn unmasked, though the call reports
    // false.
    if (FAILED(CreateTexture(width, height, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &open)) || !open) {
      open = nullptr;
      return false;
    }
    open->ColorFill(nullptr, 0);
    open->SetName("OpenMap");
  }
  return true;
}

int radar_map_t::redraw_radar_map(const ROGUE::CRogueMap& map) {
  if (!open) return 0;
  texture_canvas_t canvas(open);
  paint_open_map(map, pixels, canvas);
  return 1;
}

void radar_map_t::MarkOpened(ROGUE::CRogueMap& map, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  if (!open) {
    mark_opened(map, pixels, nullptr, x0, y0, x1, y1);
    return;
  }
  texture_canvas_t canvas(open);
  mark_opened(map, pixels, &canvas, x0, y0, x1, y1);
}

void radar_map_t::clear_open() {
  if (open) open->ColorFill(nullptr, 0);
}

void radar_map_t::DrawRadarMap(float scale, std::int32_t k) {
  if (!image) return;
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (!device) return;
  position = static_cast<std::uint8_t>(k);
  // Dividing by the pixels per tile makes the size on screen independent of the texture's
  // resolution: scale 4, content scale 1 and 8 pixels give 0.5, so a picture 512 wide is drawn 256
  // wide.
  drawing_scale = scale * static_cast<float>(velkor::graphic::content_scale()) / static_cast<float>(pixels);
  drawn_width = static_cast<float>(image_width) * drawing_scale;
  drawn_height = static_cast<float>(image_height) * drawing_scale;
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  // The free space is divided by 1 or 2: in a viewport 1280 wide at X 0, a picture 256 wide starts
  // at 1024 for k 0 and at 512 for k 1.
  const float divisor = static_cast<float>(k + 1);
  const float left = (static_cast<float>(viewport.Width) - drawn_width) / divisor + static_cast<float>(viewport.X);
  const float top = (static_cast<float>(viewport.Height) - drawn_height) / divisor + static_cast<float>(viewport.Y);
  if (open) {
    const HRESULT hr = device->SetTexture(1, open->Texture2D());
    if (FAILED(hr)) LogPrintf("%s: %s", "D3D_SetTexture", GetErrorText(static_cast<std::uint32_t>(hr)));
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  }
  const float dest[4] = {left, top, left + drawn_width, top + drawn_height};
  image->Draw(dest, nullptr, 0x9CFFFFFF, 0.0f);
  if (open) {
    // Stage 1 goes back to its Direct3D defaults and the mask is unbound; otherwise later draws
    // could be masked too, and the device would keep a reference to the texture.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    const HRESULT hr = device->SetTexture(1, nullptr);
    if (FAILED(hr)) LogPrintf("%s: %s", "D3D_SetTexture", GetErrorText(static_cast<std::uint32_t>(hr)));
  }
}

void radar_map_t::on_device_event(const ROGUE::CRogueMap& map, bool reset) {
  if (!reset) {
    release();
    return;
  }
  // release() leaves pixels and has_open alone, so the same set can be built again; pixels is
  // still 0 if none was ever requested. The redraw is needed because a new mask starts
  // transparent.
  if (pixels > 0 && CreateRadarMap(map, pixels, has_open)) redraw_radar_map(map);
}

}  // namespace velkor::stratum
