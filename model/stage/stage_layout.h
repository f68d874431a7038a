#pragma once
// Which parts make a battle stage, decided from the floor grid, the part files present and a
// copy of the battle's random state: one grid part or passage piece per inner cell, the outer
// band of filler parts and the sheet of water tiles, in the order they are loaded. Nothing here
// touches a file or the device, so the same inputs always give the same layout.
#include <cstdint>
#include <vector>

#include "model/stage/stage_grid.h"
#include "vlib/random/xorshift.h"

inline constexpr int32_t kStagePartKinds = 15;
inline constexpr int32_t kStageFloorKind = 5;
inline constexpr int32_t kStageFillerKind = 14;
inline constexpr int32_t kStagePassageFallback = 5;

enum class EStagePiece : uint8_t {
  Grid,     // "%s\%s_%02d%c"
  Passage,  // "%s\%s_bg%02d%c"; passage piece 05 'a' stands in when it fails to load
  Water,    // "%s\%s_water%02d%c"
};

// Which part files the stage folder holds.
struct SStageFiles {
  int32_t variants[kStagePartKinds] = {};  // consecutive letters from 'a' of each grid part kind
  bool bg05a = false;
  bool bg01a = false;
  bool water01a = false;

  bool AnyGridPart() const;
};

// Cells of band before column 1, before row 1, after column W-2 and after row H-2.
struct SStageBandMargins {
  int32_t before_x;
  int32_t before_z;
  int32_t after_x;
  int32_t after_z;
};

// Bit 0x10 of the field-info options widens the band most, bit 0x04 less.
SStageBandMargins StageBandMargins(uint32_t field_options);

struct SStagePart {
  EStagePiece piece;
  int32_t number;
  char letter;
  float x;  // world translation of the part
  float y;
  float z;
};

struct SStageLayout {
  std::vector<SStagePart> parts;
  // False when some cell had no part to take (neither its kind nor the filler has a file).
  bool complete = true;
};

// The translation of a part on grid point (x, z): cells are 5 units wide, rows run toward -Z.
SStagePart PlaceStagePart(EStagePiece piece, int32_t number, char letter, int32_t x, int32_t z, const SStageGrid& grid);

// Mode 2 and above give 'a' half of all choices; mode 1 redraws a letter that repeats the kind's
// last one up to three times; `random` is the caller's state, copied.
SStageLayout LayOutStage(const SStageGrid& grid, const SStageFiles& files, velkor::Xorshift::xorshift128_t random,
                         int32_t mode, uint32_t field_options);
