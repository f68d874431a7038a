#pragma once
#include "tools/xfile_writer/figure_description.h"
#include "tools/xfile_writer/xfile_tree.h"

namespace xfile_writer {

// The X-file objects of a described model: its frames with their meshes (materials, material
// names, skin weights), the ticks per second, the animation sets, key tables and base transform.
XTree BuildFigureTree(const FigureDescription& figure);

}  // namespace xfile_writer
