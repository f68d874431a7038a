#pragma once
// The part of one inner grid cell, by the shape of the floor around it: the floor tile, a
// passage piece, or an edge, corner or filler piece of a cell without floor.
#include <cstdint>

#include "model/stage/stage_grid.h"
#include "model/stage/stage_layout.h"

struct SStageCellChoice {
  EStagePiece piece;
  int32_t number;
  char letter;  // 0 for a grid part: its variant letter is drawn
};

SStageCellChoice ChooseStageCellPart(const SStageGrid& grid, int32_t x, int32_t z, const SStageFiles& files);
