/*
 * Builds X-file objects by appending numbers and child blocks in the order the format expects
 * them. Nothing is validated, so counts or indices that disagree go into the file as given.
 * TriangleMesh makes its own materials through MaterialObject, while a frame gets its meshes from
 * the caller.
 */
#include "tests/platform/mesh_load/mesh_load_objects.h"

namespace mesh_load_test {

using xfile_writer::XObject;

XObject MaterialObject(float grey, const std::string& texture) {
  XObject material{"Material", "", {}, {}, {}};
  material.Float(grey).Float(grey).Float(grey).Float(1).Float(4);
  // The six zeros are the specular and emissive colours, three floats each, after the diffuse
  // colour and the power of 4.
  for (int i = 0; i < 6; ++i) material.Float(0);
  if (!texture.empty()) material.children.push_back(XObject{"TextureFilename", "", {}, {}, {}}.String(texture));
  return material;
}

XObject TriangleMesh(const std::string& name, const std::vector<Position>& positions,
                     const std::vector<Triangle>& triangles, const std::vector<uint32_t>& faceMaterials,
                     size_t materials, const std::vector<Position>& normals) {
  XObject mesh{"Mesh", name, {}, {}, {}};
  auto putFaces = [&triangles](XObject& object) {
    object.Dword(static_cast<uint32_t>(triangles.size()));
    for (const Triangle& t : triangles) object.Dword(3).Dword(t[0]).Dword(t[1]).Dword(t[2]);
  };
  mesh.Dword(static_cast<uint32_t>(positions.size()));
  for (const Position& p : positions) mesh.Float(p[0]).Float(p[1]).Float(p[2]);
  putFaces(mesh);
  if (!normals.empty()) {
    XObject normalBlock{"MeshNormals", "", {}, {}, {}};
    normalBlock.Dword(static_cast<uint32_t>(normals.size()));
    for (const Position& n : normals) normalBlock.Float(n[0]).Float(n[1]).Float(n[2]);
    // Normals reuse the faces of the positions, so normal i belongs to position i.
    putFaces(normalBlock);
    mesh.children.push_back(normalBlock);
  }
  if (materials > 0) {
    XObject list{"MeshMaterialList", "", {}, {}, {}};
    list.Dword(static_cast<uint32_t>(materials)).Dword(static_cast<uint32_t>(faceMaterials.size()));
    for (uint32_t m : faceMaterials) list.Dword(m);
    // The parameter is a count: 3 gives greys 0.25, 0.5 and 0.75, which tell the materials apart
    // after a load.
    for (size_t m = 0; m < materials; ++m) list.children.push_back(MaterialObject(0.25f * static_cast<float>(m + 1)));
    mesh.children.push_back(list);
  }
  return mesh;
}

XObject FrameObject(const std::string& name, const std::array<float, 16>& matrix) {
  XObject frame{"Frame", name, {}, {}, {}};
  XObject transform{"FrameTransformMatrix", "", {}, {}, {}};
  for (float v : matrix) transform.Float(v);
  frame.children.push_back(transform);
  return frame;
}

std::array<float, 16> Translation(float x, float y, float z) {
  // Vectors are rows here, so the offset stands in the last row.
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

}  // namespace mesh_load_test
