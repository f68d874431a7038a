#include "model/stage/stage_cell_rules.h"

namespace {

struct SNeighbourhood {
  const SStageGrid& grid;
  int32_t x;
  int32_t z;

  bool Floor(int32_t dx, int32_t dz) const { return grid.HasFloor(x + dx, z + dz); }
  bool Passage(int32_t dx, int32_t dz) const { return grid.IsPassage(x + dx, z + dz); }
  // The side cell has floor and is a passage while the diagonal cell has floor and is none: the
  // mouth of a passage that opens into a room beside this cell.
  bool PassageMouth(int32_t side_dx, int32_t side_dz, int32_t diagonal_dx, int32_t diagonal_dz) const {
    return Floor(side_dx, side_dz) && Floor(diagonal_dx, diagonal_dz) && Passage(side_dx, side_dz) &&
           !Passage(diagonal_dx, diagonal_dz);
  }
  bool AnyPassageAround() const {
    for (int32_t dz = -1; dz <= 1; ++dz)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if (Passage(dx, dz)) return true;
    return false;
  }
};

constexpr SStageCellChoice Grid(int32_t kind) { return {EStagePiece::Grid, kind, 0}; }
constexpr SStageCellChoice Piece(int32_t number, char letter) { return {EStagePiece::Passage, number, letter}; }

// 'a' when both or neither of the pair are passages, 'c' when only the first, 'b' when only the second.
char CorridorLetter(bool first, bool second) {
  if (first == second) return 'a';
  return first ? 'c' : 'b';
}

SStageCellChoice PassagePiece(const SNeighbourhood& around, const SStageFiles& files) {
  if (!files.bg01a) return Piece(kStagePassageFallback, 'a');
  const bool n = around.Floor(0, -1), e = around.Floor(1, 0), s = around.Floor(0, 1), w = around.Floor(-1, 0);
  switch ((n ? 8 : 0) | (e ? 4 : 0) | (s ? 2 : 0) | (w ? 1 : 0)) {
    case 0b1110:
      return Piece(4, 'b');
    case 0b1101:
      return Piece(4, 'd');
    case 0b1100:
      return Piece(3, 'c');
    case 0b1011:
      return Piece(4, 'a');
    case 0b1010:
      return Piece(2, CorridorLetter(around.Passage(0, -1), around.Passage(0, 1)));
    case 0b1001:
      return Piece(3, 'd');
    case 0b0111:
      return Piece(4, 'c');
    case 0b0110:
      return Piece(3, 'a');
    case 0b0101:
      return Piece(1, CorridorLetter(around.Passage(-1, 0), around.Passage(1, 0)));
    case 0b0011:
      return Piece(3, 'b');
    default:
      return Piece(kStagePassageFallback, 'a');
  }
}

// A cell without floor beside a passage mouth takes the edge piece facing it.
SStageCellChoice EdgeBesidePassage(const SNeighbourhood& a) {
  if (a.Floor(-1, 0) && (a.PassageMouth(0, 1, -1, 1) || a.PassageMouth(0, -1, -1, -1))) return Grid(6);
  if (a.Floor(1, 0) && (a.PassageMouth(0, 1, 1, 1) || a.PassageMouth(0, -1, 1, -1))) return Grid(4);
  if (a.Floor(0, -1) && (a.PassageMouth(1, 0, 1, -1) || a.PassageMouth(-1, 0, -1, -1))) return Grid(8);
  if (a.Floor(0, 1) && (a.PassageMouth(1, 0, 1, 1) || a.PassageMouth(-1, 0, -1, 1))) return Grid(2);
  return Grid(kStageFillerKind);
}

// The edge and corner pieces are numbered like a numeric keypad mirrored left to right.
SStageCellChoice EdgeByFloorAround(const SNeighbourhood& a) {
  const bool n = a.Floor(0, -1), e = a.Floor(1, 0), s = a.Floor(0, 1), w = a.Floor(-1, 0);
  switch ((n ? 8 : 0) | (e ? 4 : 0) | (s ? 2 : 0) | (w ? 1 : 0)) {
    case 0b0000:
      if (a.Floor(1, 1)) return Grid(1);
      if (a.Floor(-1, 1)) return Grid(3);
      if (a.Floor(1, -1)) return Grid(7);
      if (a.Floor(-1, -1)) return Grid(9);
      return Grid(kStageFillerKind);
    case 0b0010:
      return Grid(2);
    case 0b0100:
      return Grid(4);
    case 0b0001:
      return Grid(6);
    case 0b1000:
      return Grid(8);
    case 0b0110:
      return Grid(10);
    case 0b0011:
      return Grid(11);
    case 0b1100:
      return Grid(12);
    case 0b1001:
      return Grid(13);
    default:
      return Grid(kStageFillerKind);
  }
}

}  // namespace

SStageCellChoice ChooseStageCellPart(const SStageGrid& grid, int32_t x, int32_t z, const SStageFiles& files) {
  const SNeighbourhood around{grid, x, z};
  if (around.Floor(0, 0)) {
    if (!files.bg05a || !around.Passage(0, 0)) return Grid(kStageFloorKind);
    return PassagePiece(around, files);
  }
  if (files.bg05a && around.AnyPassageAround()) return EdgeBesidePassage(around);
  return EdgeByFloorAround(around);
}
