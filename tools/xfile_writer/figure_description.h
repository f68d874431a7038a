#pragma once
// A model described in our own text, one instruction a line (see tools/data/description_lines.h
// for words, quotes and comments). Lengths are in model units, angles in degrees.
//   ticks N                                 animation ticks per second (4800 at first)
//   transform SX SY SZ RX RY RZ TX TY TZ    the object's base transform block
//   frame NAME PARENT|- TX TY TZ [RX RY RZ] a frame placed against its parent, rotated Y, X, Z
//   mesh NAME FRAME                         a mesh hung in a frame; what follows adds to it
//   material NAME R G B A [TEXTURE]         the mesh's next material
//   materialname NAME                       the next name of the mesh's material-name block
//   box CX CY CZ SX SY SZ MATERIAL [BONE [BONE2]]
//   cylinder CX CY CZ RADIUS HEIGHT SIDES MATERIAL [BONE [BONE2]]
//                                           a part of the mesh; its vertices weigh 1 on BONE,
//                                           or go from BONE at the bottom to BONE2 at the top
//   triangle X0 Y0 Z0 X1 Y1 Z1 X2 Y2 Z2 MATERIAL
//                                           one face, clockwise as seen from its front; corners
//                                           at the place of an earlier triangle's corner share
//                                           that vertex (walk collision meshes need shared corners)
//   set NAME                                an animation set; keys below belong to it
//   key FRAME rotation TIME W X Y Z | key FRAME scale|position TIME X Y Z
//   keytable SET MODE                       the key table of a set (0 loop, 1 once, 2 ping-pong)
//   event SET TIME KIND VALUE | sound SET TIME NUMBER   entries of that table (sound: kind 0)
#include <array>
#include <string>
#include <vector>

#include "tools/data/description_lines.h"

namespace xfile_writer {

struct FigureFrame {
  std::string name;
  std::string parent;
  std::array<float, 3> translation{};
  std::array<float, 3> rotation{};
};

struct FigureMaterial {
  std::string name;
  std::array<float, 4> color{};
  std::string texture;
};

struct FigurePart {
  bool cylinder = false;
  bool triangle = false;
  std::array<float, 9> corners{};  // triangle only
  std::array<float, 3> center{};
  std::array<float, 3> size{};  // box: edges; cylinder: radius, height, sides
  uint32_t material = 0;
  std::string bone;
  std::string topBone;
};

struct FigureMesh {
  std::string name;
  std::string frame;
  std::vector<FigureMaterial> materials;
  std::vector<std::string> materialNames;
  std::vector<FigurePart> parts;
};

struct FigureKey {
  std::string frame;
  uint32_t type = 0;  // 0 rotation, 1 scale, 2 position
  uint32_t time = 0;
  std::vector<float> values;
};

struct FigureKeyEntry {
  uint32_t time = 0;
  uint32_t kind = 0;
  uint32_t value = 0;
};

struct FigureSet {
  std::string name;
  std::vector<FigureKey> keys;
  bool hasKeyTable = false;
  uint32_t mode = 0;
  std::vector<FigureKeyEntry> entries;
};

struct FigureDescription {
  uint32_t ticksPerSecond = 4800;
  bool hasTransform = false;
  std::array<float, 9> transform{};
  std::vector<FigureFrame> frames;
  std::vector<FigureMesh> meshes;
  std::vector<FigureSet> sets;
};

// False with "LINE: reason" in `error` when a line is not understood or names what is missing.
bool ReadFigureDescription(const std::vector<DescriptionLine>& lines, FigureDescription& figure, std::string& error);

}  // namespace xfile_writer
