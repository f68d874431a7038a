#pragma once
// An articulated figure described in our own text, one instruction a line (see
// tools/data/description_lines.h for words, quotes and comments). Cells are placed in atlas
// pixels (y pointing down); pivots, key positions and offsets have y pointing up; angles are in
// degrees.
//   image PATH [FOLDER]                    the atlas: PATH inside FOLDER (at first "."), which lies
//                                          beside the project file
//   cell NAME X Y WIDTH HEIGHT PX PY [rotated]
//                                          a region of the atlas, its pivot PX PY a fraction of its
//                                          size away from its centre
//   part NAME PARENT|- CELL|- [mix|mul|add|sub]
//                                          a part hung from an earlier part (- for a root) showing a
//                                          cell (- for none: a part that only carries its children)
//   anime NAME FRAMES FPS [prio|z]          an animation of FRAMES frames; the keys below are its own
//   key PART TAG FRAME KIND [ST SV ET EV] VALUE...
//                                          a key: TAG one of CELL POSX ... USER, KIND one of invalid
//                                          none linear hermite bezier acceleration deceleration;
//                                          hermite and bezier keys give their curve first. VALUE is
//                                          a number; 0 or 1 (FLPH FLPV HIDE IFLH IFLV); a cell name
//                                          (CELL); whole|vertex BLEND then AARRGGBB RATE once or for
//                                          each corner LT RT LB RB (VCOL); X Y for each corner (VERT);
//                                          one word (BNDR USER).
// Every animation starts each part that has a cell on that cell, shown: unless the animation
// keys CELL or HIDE at frame 0 itself, the reader adds those keys at frame 0 (without them the
// player hides a part).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/data/description_lines.h"

namespace articulated_writer {

struct FigureCell {
  std::string name;
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float pivotX = 0, pivotY = 0;
  bool rotated = false;
};

struct FigurePart {
  std::string name;
  int parent = -1;   // index of an earlier part
  std::string cell;  // empty: none
  std::string blend = "mix";
};

struct ColourEntry {
  uint32_t argb = 0;
  float rate = 1;
};

struct KeyValue {
  float number = 0;
  bool flag = false;
  std::string word;  // a cell name or a word as it stands
  std::string target, blend;         // colour: whole or vertex, and its blend
  std::vector<ColourEntry> colours;  // colour: one whole, or LT RT LB RB
  std::array<float, 8> corners{};    // deformation: x, y of LT RT LB RB
};

struct FigureKey {
  int part = 0;
  int tag = 0;  // number of the attribute tag
  uint32_t frame = 0;
  int interpolation = 0;
  bool hasCurve = false;
  std::array<float, 4> curve{};  // start time, start value, end time, end value
  KeyValue value;
};

struct FigureAnimation {
  std::string name;
  uint32_t frameCount = 0;
  uint32_t fps = 0;
  std::string sortMode;  // empty: the pack's
  std::vector<FigureKey> keys;
};

struct ArticulatedFigure {
  std::string imagePath;
  std::string imageFolder = ".";
  std::vector<FigureCell> cells;
  std::vector<FigurePart> parts;
  std::vector<FigureAnimation> animations;
};

// False with "LINE: reason" (or a reason about the whole figure) in `error` when a line is not
// understood or names what is missing.
bool ReadArticulatedDescription(const std::vector<DescriptionLine>& lines, ArticulatedFigure& figure,
                                std::string& error);

}  // namespace articulated_writer
