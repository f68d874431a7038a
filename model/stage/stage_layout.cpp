/*
 * Turns the floor grid and the part files present into an ordered list of placed parts. The inner
 * cells come first, then the filler band around them, then the water sheet. Cells and band draw
 * their letters from one picker, so the order of placement is part of the result. Each position is
 * worked out from the grid size, which centres the stage near the world origin.
 */
#include "model/stage/stage_layout.h"

#include "model/stage/stage_cell_rules.h"
#include "model/stage/stage_variant_picker.h"

namespace {

constexpr float kCellSize = 5.0f;
constexpr float kPartHeight = -0.05f;
constexpr int32_t kWaterTileCells = 6;

// Serves one layout. It holds the grid and files by reference, so both must outlive it.
class CStageLayoutBuilder {
 public:
  CStageLayoutBuilder(const SStageGrid& grid, const SStageFiles& files, velkor::Xorshift::xorshift128_t random,
                      int32_t mode)
      : grid_(grid), files_(files), picker_(random, mode) {}

  void PlaceGridPart(int32_t kind, int32_t x, int32_t z) {
    int32_t count = files_.variants[kind];
    // A kind without files becomes the filler before the draw, so the picker remembers the letter
    // under the filler kind. `kind` indexes the table unchecked and must be 0 to 14.
    if (count == 0) {
      kind = kStageFillerKind;
      count = files_.variants[kind];
      if (count == 0) {
        layout.complete = false;
        return;
      }
    }
    const char letter = picker_.Pick(kind, count);
    layout.parts.push_back(PlaceStagePart(EStagePiece::Grid, kind, letter, x, z, grid_));
  }

  void PlaceCells() {
    // The outermost ring of cells is left to the band; a grid under 3 cells wide or high places
    // nothing here.
    for (int32_t z = 1; z < grid_.height - 1; ++z) {
      for (int32_t x = 1; x < grid_.width - 1; ++x) {
        const SStageCellChoice choice = ChooseStageCellPart(grid_, x, z, files_);
        // A passage choice already carries its letter and takes no random draw.
        if (choice.piece == EStagePiece::Passage) {
          layout.parts.push_back(PlaceStagePart(choice.piece, choice.number, choice.letter, x, z, grid_));
        } else {
          PlaceGridPart(choice.number, x, z);
        }
      }
    }
  }

  void PlaceFillers(int32_t x_begin, int32_t x_end, int32_t z_begin, int32_t z_end) {
    for (int32_t z = z_begin; z < z_end; ++z)
      for (int32_t x = x_begin; x < x_end; ++x) PlaceGridPart(kStageFillerKind, x, z);
  }

  // The side strips reach into the top and bottom strips, so their corner cells get two parts;
  // the draws of every later letter depend on those extra parts.
  void PlaceBand(const SStageBandMargins& m) {
    // Without this return, each band cell would mark the layout incomplete when the filler has no
    // file.
    if (files_.variants[kStageFillerKind] == 0) return;
    const int32_t w = grid_.width;
    const int32_t h = grid_.height;
    // The margins count the ring cell: width 20 with margins of 6 fills columns -5 to 24.
    PlaceFillers(1 - m.before_x, w - 1 + m.after_x, 1 - m.before_z, 1);
    PlaceFillers(1 - m.before_x, w - 1 + m.after_x, h - 1, h - 1 + m.after_z);
    // With height 20, before_z 5 and after_z 2 the sides cover rows -3 to 19, while the top strip
    // has -4 to 0 and the bottom 19 and 20.
    PlaceFillers(1 - m.before_x, 1, 2 - m.before_z, h - 2 + m.after_z);
    PlaceFillers(w - 1, w - 1 + m.after_x, 2 - m.before_z, h - 2 + m.after_z);
  }

  void PlaceWater(const SStageBandMargins& m) {
    if (!files_.water01a) return;
    const int32_t cells_x = grid_.width + m.before_x + m.after_x;
    const int32_t cells_z = grid_.height + m.before_z + m.after_z;
    // Rounds up so the sheet covers the band: 32 cells take 6 tiles, which reach 4 cells past the
    // far side.
    const int32_t tiles_x = cells_x > 0 ? (cells_x + kWaterTileCells - 1) / kWaterTileCells : 0;
    const int32_t tiles_z = cells_z > 0 ? (cells_z + kWaterTileCells - 1) / kWaterTileCells : 0;
    for (int32_t i = 0; i < tiles_z; ++i) {
      for (int32_t j = 0; j < tiles_x; ++j) {
        // For 32 cells the tiles start at x = -80 and step by 30.
        const float x = (static_cast<float>(kWaterTileCells * j) - static_cast<float>(cells_x) / 2.0f) * kCellSize;
        const float z =
            (static_cast<float>(kWaterTileCells * i) - (static_cast<float>(cells_z) / 2.0f - 1.0f)) * -kCellSize;
        layout.parts.push_back({EStagePiece::Water, 1, 'a', x, 0.0f, z});
      }
    }
  }

  SStageLayout layout;

 private:
  const SStageGrid& grid_;
  const SStageFiles& files_;
  CStageVariantPicker picker_;
};

}  // namespace

bool SStageFiles::AnyGridPart() const {
  for (const int32_t count : variants)
    if (count > 0) return true;
  return false;
}

SStageBandMargins StageBandMargins(uint32_t field_options) {
  // Tested first, so it wins when both bits are set.
  if ((field_options & 0x10) != 0) return {7, 8, 7, 1};
  if ((field_options & 0x04) != 0) return {6, 7, 6, 1};
  return {6, 5, 6, 2};
}

SStagePart PlaceStagePart(EStagePiece piece, int32_t number, char letter, int32_t x, int32_t z,
                          const SStageGrid& grid) {
  // On a 20 by 20 grid, point (0, 0) lands at x = -50, z = 45, and point (10, 9) at the origin.
  const float half_width = static_cast<float>(grid.width) / 2.0f;
  const float half_height = static_cast<float>(grid.height) / 2.0f;
  return {piece,       number,
          letter,      (static_cast<float>(x) - half_width) * kCellSize,
          kPartHeight, (static_cast<float>(z) - (half_height - 1.0f)) * -kCellSize};
}

SStageLayout LayOutStage(const SStageGrid& grid, const SStageFiles& files, velkor::Xorshift::xorshift128_t random,
                         int32_t mode, uint32_t field_options) {
  CStageLayoutBuilder builder(grid, files, random, mode);
  // With no grid part at all the layout stays empty: passages and water are left out too.
  if (!files.AnyGridPart()) return std::move(builder.layout);
  const SStageBandMargins margins = StageBandMargins(field_options);
  builder.PlaceCells();
  builder.PlaceBand(margins);
  builder.PlaceWater(margins);
  // A member of a local is not moved by a plain return, so the explicit move saves copying the
  // parts.
  return std::move(builder.layout);
}
