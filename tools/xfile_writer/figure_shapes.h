#pragma once
// Boxes, cylinders and single triangles as triangle lists with UVs, flat normals per side and bone weights per
// vertex, wound clockwise as seen from outside (Direct3D's front faces).
#include <array>
#include <string>
#include <vector>

#include "tools/xfile_writer/figure_description.h"

namespace xfile_writer {

struct FigureGeometry {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<float, 2>> uvs;
  // Per vertex: (bone name, weight) pairs.
  std::vector<std::vector<std::pair<std::string, float>>> weights;
  std::vector<std::array<uint32_t, 3>> triangles;
  std::vector<uint32_t> triangleMaterials;
  // The vertices of triangle parts, which later triangles reuse at the same place.
  std::vector<uint32_t> sharedCorners;
};

void AppendFigurePart(const FigurePart& part, FigureGeometry& geometry);

}  // namespace xfile_writer
