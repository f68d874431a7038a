#pragma once
// The XML files of a described figure, in the layout the game's loader reads (described once,
// in model/articulated/ss_xml_reader.h): NAME.sspj, the project, naming NAME.ssae, the
// animation pack, and NAME.ssce, the cell map, which the pack names too. Every part inherits
// the alpha of its parent and nothing else ("inheritType" self), so each part hides and flips
// by its own keys; attributes follow their tags' numbers, keys their frames.
#include <string>
#include <vector>

#include "tools/articulated_writer/articulated_description.h"

namespace articulated_writer {

struct FigureFile {
  std::string name;  // NAME and its extension
  std::string text;
};

// The project, the animation pack and the cell map, in that order.
std::vector<FigureFile> WriteFigureFiles(const ArticulatedFigure& figure, const std::string& name);

}  // namespace articulated_writer
