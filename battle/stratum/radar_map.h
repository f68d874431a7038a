#pragma once
// The floor's minimap: the "RadarMap" picture of floors and wall edges painted once from the
// tiles, and the "OpenMap" mask painted from the tiles' radar flags (what the player has seen).
// Painting goes through a canvas, so the pictures are the same on a device texture and in memory.
#include <cstdint>

#include "battle/stratum/generator/rogue_map.h"

class D3DTexture;

namespace velkor::stratum {

// Radar flags of a tile.
inline constexpr std::uint32_t kRadarInView = 1;
inline constexpr std::uint32_t kRadarOpened = 2;
inline constexpr std::uint32_t kRadarRevealed = 4;

struct radar_rect_t {
  std::int32_t left, top, right, bottom;  // right and bottom exclusive
};

class radar_canvas_t {
 public:
  virtual ~radar_canvas_t() = default;
  // Null: the whole picture. Clipped to the picture.
  virtual void fill(const radar_rect_t* rect, std::uint32_t argb) = 0;
};

void paint_radar(const ROGUE::CRogueMap& map, std::int32_t pixels, radar_canvas_t& canvas);
// The mask of one tile: white in view, and white for a wall beside a known tile.
void repaint_open_tile(const ROGUE::CRogueMap& map, std::int32_t pixels, std::int32_t x, std::int32_t y,
                       radar_canvas_t& canvas);
void paint_open_map(const ROGUE::CRogueMap& map, std::int32_t pixels, radar_canvas_t& canvas);
// Sets the opened bit over the clamped rectangle and repaints it (with `open`) grown by a tile.
void mark_opened(ROGUE::CRogueMap& map, std::int32_t pixels, radar_canvas_t* open, std::int32_t x0, std::int32_t y0,
                 std::int32_t x1, std::int32_t y1);

// The two device pictures of a floor.
class radar_map_t {
 public:
  radar_map_t() = default;
  ~radar_map_t();
  radar_map_t(const radar_map_t&) = delete;
  radar_map_t& operator=(const radar_map_t&) = delete;

  // Pixels per tile of 0 or less mean 8. False when a picture cannot be created.
  bool CreateRadarMap(const ROGUE::CRogueMap& map, std::int32_t pixels_per_tile, bool with_open);
  void release();
  // Repaints the whole mask from the flags; 0 and nothing without a mask.
  int redraw_radar_map(const ROGUE::CRogueMap& map);
  void MarkOpened(ROGUE::CRogueMap& map, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
  // Scale s, position k: 0 the lower right corner, 1 the centre of the viewport.
  void DrawRadarMap(float scale, std::int32_t position);
  // Device loss releases the pictures; a reset paints them again from the tiles.
  void on_device_event(const ROGUE::CRogueMap& map, bool reset);
  // Clears the mask to transparent.
  void clear_open();

  D3DTexture* image = nullptr;
  D3DTexture* open = nullptr;
  std::int32_t pixels = 0;
  std::uint32_t image_width = 0;
  std::uint32_t image_height = 0;
  bool has_open = false;
  std::uint8_t position = 0;
  float drawing_scale = 0;
  float drawn_width = 0;
  float drawn_height = 0;
};

}  // namespace velkor::stratum
