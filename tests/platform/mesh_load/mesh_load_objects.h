#pragma once
// Small X-file objects built by hand, for files the model descriptions cannot give: bad counts
// and indices, meshes at the top level, frames with chosen matrices.
#include <array>
#include <string>
#include <vector>

#include "tools/xfile_writer/xfile_tree.h"

namespace mesh_load_test {

using Position = std::array<float, 3>;
using Triangle = std::array<uint32_t, 3>;

// A mesh of triangles over `positions`, with one material per entry of `materials` (diffuse
// grey levels) and the faces' material indices, and normals when given (one per position).
xfile_writer::XObject TriangleMesh(const std::string& name, const std::vector<Position>& positions,
                                   const std::vector<Triangle>& triangles, const std::vector<uint32_t>& faceMaterials,
                                   size_t materials, const std::vector<Position>& normals = {});
xfile_writer::XObject MaterialObject(float grey, const std::string& texture = "");
// A frame whose matrix is `matrix` (row-major, 16 values).
xfile_writer::XObject FrameObject(const std::string& name, const std::array<float, 16>& matrix);
std::array<float, 16> Translation(float x, float y, float z);

}  // namespace mesh_load_test
