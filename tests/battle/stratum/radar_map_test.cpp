/*
 * Checks how the radar picture and its mask are painted and how a floor records what has been
 * seen. The painting functions write through a canvas interface, so a canvas in memory lets single
 * pixels be read without a device. Each tile carries flags, 1 for in view, 2 for opened and 4 for
 * revealed, and the mask is painted from them. The floor's own methods set these flags and raise
 * radar_changed when a mark adds something new.
 */
#include "battle/stratum/radar_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/stratum/generator/floor_builders.h"
#include "tests/battle/floor_map_fixture.h"

namespace {

using velkor::stratum::radar_rect_t;

// The picture in memory, clipped as the device texture clips.
class MemoryCanvas final : public velkor::stratum::radar_canvas_t {
 public:
  // Pixels start as 0xDEAD, a value the checks never expect, so a pixel left unpainted cannot pass
  // for a transparent 0.
  MemoryCanvas(int width, int height) : width(width), height(height), pixels(static_cast<std::size_t>(width * height), 0xDEAD) {}
  void fill(const radar_rect_t* rect, std::uint32_t argb) override {
    // A null rectangle means the whole canvas. Right and bottom are exclusive, and parts outside
    // are cut off, so callers may pass rectangles that overhang the edge.
    const radar_rect_t r = rect ? *rect : radar_rect_t{0, 0, width, height};
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x) pixels[static_cast<std::size_t>(x + y * width)] = argb;
  }
  // There is no range check here, unlike in fill, so x and y must lie on the canvas.
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(x + y * width)]; }
  int width, height;
  std::vector<std::uint32_t> pixels;
};

TEST(RadarPaintTest, WallEdgesFacingFloorAreGreyUnderWhite) {
  ROGUE::CRogueMap map;
  battle_test::DrawMap(map, {
                                "####",
                                "##.#",
                                "####",
                            });
  MemoryCanvas canvas(32, 24);
  velkor::stratum::paint_radar(map, 8, canvas);
  // The wall left of the floor tile (1, 1): its right edge.
  EXPECT_EQ(canvas.at(8 + 4, 8 + 4), 0u);
  // Tile (1, 1) covers pixels 8 to 15. Toward the floor on its right, column 13 is grey and
  // columns 14 and 15 are white, while column 12 stays transparent.
  EXPECT_EQ(canvas.at(8 + 5, 8 + 4), 0xFF606060u);
  EXPECT_EQ(canvas.at(8 + 6, 8 + 4), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.at(8 + 7, 8 + 4), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.at(16 + 3, 8 + 3), 0xFF4040FFu) << "floor";
  EXPECT_EQ(canvas.at(0 + 4, 0 + 4), 0u) << "a wall among walls stays transparent";
  // The corner of (1, 0) towards the floor diagonal... (1, 0) is above-left: its lower right corner.
  EXPECT_EQ(canvas.at(8 + 7, 7), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.at(8 + 5, 5), 0xFF606060u);
  EXPECT_EQ(canvas.at(8 + 4, 4), 0u);
}

TEST(RadarPaintTest, MarkingClipsToTheMapAndPaintsTheMask) {
  ROGUE::CRogueMap map;
  velkor::stratum::create_plain_floor(map, 3, 2);  // 7 x 7 tiles
  MemoryCanvas open(7 * 4, 7 * 4);
  open.fill(nullptr, 0);
  // Both corners are inclusive: -5 to 2 is cut to columns and rows 0 to 2, nine tiles.
  velkor::stratum::mark_opened(map, 4, &open, -5, -5, 2, 2);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(map.TileAt(x, y).radar, x <= 2 && y <= 2 ? 2u : 0u) << x << "," << y;
  EXPECT_EQ(open.at(2 * 4 + 1, 2 * 4 + 1), 0xFF010101u) << "opened floor";
  EXPECT_EQ(open.at(1, 1), 0xFFFFFFFFu) << "a wall beside known tiles";
  // Tile (3, 0) was not marked and its flag stays 0, yet its wall is painted because it borders an
  // opened tile.
  EXPECT_EQ(open.at(3 * 4 + 1, 1), 0xFFFFFFFFu) << "the grown border's wall";
  EXPECT_EQ(open.at(3 * 4 + 1, 3 * 4 + 1), 0u) << "floor outside stays unknown";
  // Set directly in the row-major tile array, past mark_opened, so the mask below can learn of it
  // only from the map.
  map.tiles[5 + 5 * 7].radar = 1;
  MemoryCanvas full(28, 28);
  velkor::stratum::paint_open_map(map, 4, full);
  EXPECT_EQ(full.at(5 * 4, 5 * 4), 0xFFFFFFFFu) << "in view";
  EXPECT_EQ(full.at(2 * 4, 2 * 4), 0xFF010101u);
  EXPECT_EQ(full.at(6 * 4, 6 * 4), 0xFFFFFFFFu) << "a wall beside the tile in view";
}

class FloorRadarTest : public ::testing::Test {
 protected:
  battle_test::FloorMaps maps_;
};

TEST_F(FloorRadarTest, MarkingSetsFlagsAndTheChangedFlag) {
  auto floor = maps_.Build({
      "########",
      "#11..22#",
      "#11#####",
  });
  EXPECT_TRUE(floor->radar_changed) << "set by the build";
  floor->radar_changed = false;
  floor->enter_room(0);
  EXPECT_TRUE(floor->radar_changed);
  EXPECT_EQ(floor->map->TileAt(1, 1).radar, 2u);
  EXPECT_EQ(floor->map->TileAt(2, 2).radar, 2u);
  EXPECT_EQ(floor->map->TileAt(3, 1).radar, 0u);
  floor->radar_changed = false;
  floor->enter_room(0);
  EXPECT_FALSE(floor->radar_changed) << "the same room again";
  // Leaving first gets past the check for the same room. The tiles are then marked again, but as
  // they already hold flag 2 nothing changes.
  floor->enter_room(-1);
  floor->enter_room(0);
  EXPECT_FALSE(floor->radar_changed) << "nothing new in it";
  floor->mark_around({3, 1}, 1);
  EXPECT_TRUE(floor->radar_changed);
  // Only the centre also gets the in-view flag, 1 + 2 = 3; its neighbours within the radius get 2,
  // walls included.
  EXPECT_EQ(floor->map->TileAt(3, 1).radar, 3u);
  EXPECT_EQ(floor->map->TileAt(4, 2).radar, 2u);
  EXPECT_EQ(floor->map->TileAt(5, 1).radar, 0u);
  // A radius of 4 would reach (0, 0), so the check shows that a centre off the map marks nothing
  // at all.
  floor->mark_around({-1, 1}, 4);
  EXPECT_EQ(floor->map->TileAt(0, 0).radar, 0u) << "unchanged by a point outside";
  floor->radar_changed = false;
  // The entry outside the grid has to be skipped without stopping the ones after it.
  floor->mark_in_view(std::vector<velkor::stratum::grid_no>{velkor::stratum::outside_grid, velkor::battle::to_grid_no({5, 1}), velkor::battle::to_grid_no({6, 1})});
  EXPECT_TRUE(floor->radar_changed);
  EXPECT_EQ(floor->map->TileAt(5, 1).radar, 3u);
  EXPECT_EQ(floor->map->TileAt(6, 2).radar, 0u) << "each tile alone";
  floor->reveal_radar_map();
  EXPECT_EQ(floor->map->TileAt(0, 0).radar, 4u);
  // Revealing adds 4 to the flags already there: the opened tile goes from 2 to 6.
  EXPECT_EQ(floor->map->TileAt(1, 1).radar, 6u);
  floor->clear_marks();
  // The room is forgotten along with the flags; otherwise entering the same room again would mark
  // nothing.
  EXPECT_EQ(floor->current_room, -1);
  for (const auto& tile : floor->map->tiles) EXPECT_EQ(tile.radar, 0u);
}

}  // namespace
