// Byte layouts (little-endian, in template member order):
//   Mesh               DWORD nVertices; Vector[nVertices] (3 floats); DWORD nFaces;
//                      MeshFace[nFaces] (DWORD n; DWORD index[n])
//   MeshNormals        DWORD nNormals; Vector[nNormals]; DWORD nFaceNormals; MeshFace[nFaceNormals]
//   MeshTextureCoords  DWORD n; Coords2d[n] (2 floats)
//   MeshVertexColors   DWORD n; IndexedColor[n] (DWORD index; 4 floats RGBA)
//   MeshMaterialList   DWORD nMaterials; DWORD nFaceIndexes; DWORD faceIndexes[nFaceIndexes];
//                      then Material children (or references to them)
//   Material           ColorRGBA face; FLOAT power; ColorRGB specular; ColorRGB emissive;
//                      optional TextureFilename child (STRING)
//   XSkinMeshHeader    WORD maxPerVertex; WORD maxPerFace; WORD nBones
//   SkinWeights        STRING bone; DWORD n; DWORD vertex[n]; FLOAT weight[n]; 16 floats offset
#include <algorithm>

#include "platform/gfx/math/d3dx_color.h"
#include "platform/gfx/mesh_load/x_mesh_data.h"
#include "platform/gfx/mesh_load/xfile_data_reader.h"
#include "platform/gfx/mesh_load/xfile_template_ids.h"

namespace gfx_mesh_load {
namespace {

// The x, y and z floats of one vertex or normal.
constexpr size_t kVectorBytes = 12;
constexpr size_t kSmallestFaceBytes = 16;  // a count and three indices

// One face as a range of a shared index array. It holds an offset rather than a pointer because
// that array still grows while faces are read.
struct Polygon {
  uint32_t firstIndex = 0;
  uint32_t count = 0;
};

// Faces of a Mesh or MeshNormals block: polygons of at least three indices, each below `limit`.
bool ReadFaces(XDataReader& in, uint32_t limit, std::vector<Polygon>& polygons, std::vector<uint32_t>& indices,
               const char* field) {
  uint32_t faces = 0;
  if (!in.Count(faces, kSmallestFaceBytes, field)) return false;
  polygons.resize(faces);
  for (uint32_t face = 0; face < faces; ++face) {
    uint32_t count = 0;
    if (!in.Count(count, 4, "face index count")) return false;
    // Later code takes count - 2 as the number of triangles, which would wrap for a count of one.
    if (count < 3) return LogBadData("%s: face %u has %u indices", in.What(), face, count);
    // The current array size is where this face starts: a quad followed by a triangle gives {0, 4}
    // and {4, 3}.
    polygons[face] = {static_cast<uint32_t>(indices.size()), count};
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t index = 0;
      if (!in.Dword(index, "face index")) return false;
      // With a limit of zero, every index is refused, so faces cannot exist without vertices or
      // normals.
      if (index >= limit) return LogBadData("%s: face %u names %s %u of %u", in.What(), face, field, index, limit);
      indices.push_back(index);
    }
  }
  return true;
}

// Reads one mesh object into the caller's XMeshData. The mesh's own block comes first and leaves
// its faces in polygons_; the child blocks are then measured against those faces and the
// positions. Normals, colours, materials and bones do not depend on each other, so the children
// may come in any order.
class MeshReader {
 public:
  explicit MeshReader(XMeshData& mesh) : mesh_(mesh) {}

  bool Read(ID3DXFileData* object) {
    mesh_.name = DataName(object);
    what_ = "Mesh \"" + mesh_.name + "\"";
    // Has to precede the children, whose counts and indices are checked against what it stores.
    if (!ReadPositionsAndFaces(object)) return false;
    std::vector<ComPtr<ID3DXFileData>> children;
    if (!ChildrenOf(object, what_.c_str(), children)) return false;
    // References among the children are passed over; only objects held by the mesh itself are
    // read.
    for (const auto& child : children)
      if (!child->IsReference() && !ReadChild(child)) return false;
    // Without a material list, each triangle gets attribute 0, so there is still one entry per
    // triangle.
    if (mesh_.triangleAttributes.empty()) mesh_.triangleAttributes.assign(mesh_.triangles.size(), 0);
    return true;
  }

 private:
  bool ReadPositionsAndFaces(ID3DXFileData* object) {
    XDataReader in(object, what_.c_str());
    uint32_t vertices = 0;
    if (!in.Count(vertices, kVectorBytes, "vertex count")) return false;
    mesh_.positions.resize(vertices);
    for (D3DXVECTOR3& position : mesh_.positions)
      if (!in.Floats(&position.x, 3, "vertex")) return false;
    if (!ReadFaces(in, vertices, polygons_, positionIndices_, "vertex")) return false;
    // A face of n indices gives n - 2 triangles, stored in face order. ReadNormals and
    // ReadMaterialList rely on exactly this order and number to find a face's triangles again.
    for (const Polygon& polygon : polygons_)
      for (uint32_t i = 1; i + 1 < polygon.count; ++i) {
        const uint32_t* corner = &positionIndices_[polygon.firstIndex];
        mesh_.triangles.push_back({XMeshCorner{corner[0], 0}, XMeshCorner{corner[i], 0}, XMeshCorner{corner[i + 1], 0}});
      }
    return true;
  }

  // Dispatches on the template type. A type without a reader is kept for the caller rather than
  // treated as an error.
  bool ReadChild(const ComPtr<ID3DXFileData>& child) {
    const GUID type = DataType(child.get());
    if (type == kMeshNormalsId) return ReadNormals(child.get());
    if (type == kMeshTextureCoordsId) return ReadTextureCoords(child.get());
    if (type == kMeshVertexColorsId) return ReadColors(child.get());
    if (type == kMeshMaterialListId) return ReadMaterialList(child.get());
    if (type == kXSkinMeshHeaderId) return ReadSkinHeader(child.get());
    if (type == kSkinWeightsId) return ReadSkinWeights(child.get());
    // Accepted but not read; returning here keeps it out of otherChildren.
    if (type == kVertexDuplicationIndicesId) return true;
    mesh_.otherChildren.push_back(child);
    return true;
  }

  // Gives each triangle corner its normal by walking the normal faces in step with the mesh faces.
  // A further normals block replaces the earlier normals and rewrites every corner.
  bool ReadNormals(ID3DXFileData* object) {
    const std::string what = what_ + " normals";
    XDataReader in(object, what.c_str());
    uint32_t count = 0;
    if (!in.Count(count, kVectorBytes, "normal count")) return false;
    mesh_.normals.resize(count);
    for (D3DXVECTOR3& normal : mesh_.normals)
      if (!in.Floats(&normal.x, 3, "normal")) return false;
    std::vector<Polygon> polygons;
    std::vector<uint32_t> indices;
    if (!ReadFaces(in, count, polygons, indices, "normal")) return false;
    if (polygons.size() != polygons_.size())
      return LogBadData("%s: %zu faces for %zu mesh faces", what.c_str(), polygons.size(), polygons_.size());
    // Runs on across faces: a quad followed by a triangle fills entries 0 and 1, then entry 2.
    size_t triangle = 0;
    for (size_t face = 0; face < polygons.size(); ++face) {
      // Unequal counts would shift every later normal to the wrong triangle and could run past the
      // end of the triangles.
      if (polygons[face].count != polygons_[face].count)
        return LogBadData("%s: face %zu has %u indices, the mesh face %u", what.c_str(), face, polygons[face].count,
                          polygons_[face].count);
      const uint32_t* corner = &indices[polygons[face].firstIndex];
      for (uint32_t i = 1; i + 1 < polygons[face].count; ++i, ++triangle) {
        mesh_.triangles[triangle][0].normal = corner[0];
        mesh_.triangles[triangle][1].normal = corner[i];
        mesh_.triangles[triangle][2].normal = corner[i + 1];
      }
    }
    return true;
  }

  bool ReadTextureCoords(ID3DXFileData* object) {
    const std::string what = what_ + " texture coordinates";
    XDataReader in(object, what.c_str());
    uint32_t count = 0;
    if (!in.Count(count, 8, "coordinate count")) return false;
    // The mesh builder looks coordinates up by position number, so a shorter array would be read
    // out of range.
    if (count != mesh_.positions.size())
      return LogBadData("%s: %u coordinates for %zu vertices", what.c_str(), count, mesh_.positions.size());
    mesh_.textureCoords.resize(count);
    for (auto& uv : mesh_.textureCoords)
      if (!in.Floats(uv.data(), 2, "coordinate")) return false;
    return true;
  }

  bool ReadColors(ID3DXFileData* object) {
    const std::string what = what_ + " vertex colours";
    XDataReader in(object, what.c_str());
    uint32_t count = 0;
    // An entry is a vertex index and four floats, 20 bytes.
    if (!in.Count(count, 20, "colour count")) return false;
    // Vertices the block does not name stay opaque white. If one is named twice, the later colour
    // replaces the earlier.
    mesh_.colors.assign(mesh_.positions.size(), 0xFFFFFFFFu);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t vertex = 0;
      float rgba[4];
      if (!in.Dword(vertex, "colour vertex") || !in.Floats(rgba, 4, "colour")) return false;
      if (vertex >= mesh_.positions.size())
        return LogBadData("%s: colour %u names vertex %u of %zu", what.c_str(), i, vertex, mesh_.positions.size());
      // Converted to a packed D3DCOLOR with alpha in the top byte: red 1, green 0, blue 0, alpha 1
      // becomes 0xFFFF0000.
      mesh_.colors[vertex] = D3DXCOLOR(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    return true;
  }

  // Reads the material number of each face, then the materials, and finally spreads the face
  // numbers over the triangles. A second list replaces the materials and attributes of the first.
  bool ReadMaterialList(ID3DXFileData* object) {
    const std::string what = what_ + " material list";
    std::vector<uint32_t> faceMaterials;
    uint32_t materials = 0;
    {
      XDataReader in(object, what.c_str());
      uint32_t count = 0;
      if (!in.Dword(materials, "material count") || !in.Count(count, 4, "face material count")) return false;
      // A list shorter than the faces is allowed; a longer one is refused.
      if (count > polygons_.size())
        return LogBadData("%s: %u face materials for %zu faces", what.c_str(), count, polygons_.size());
      faceMaterials.resize(count);
      for (uint32_t face = 0; face < count; ++face) {
        if (!in.Dword(faceMaterials[face], "face material")) return false;
        // This keeps attributes below the material count. If the list names no materials, any face
        // entry fails.
        if (faceMaterials[face] >= materials)
          return LogBadData("%s: face %u names material %u of %u", what.c_str(), face, faceMaterials[face], materials);
      }
    }
    if (!ReadMaterials(object, what, materials)) return false;
    // Faces past the list take its last entry, as short lists in exported files mean.
    mesh_.triangleAttributes.clear();
    for (size_t face = 0; face < polygons_.size(); ++face) {
      // The entries {0, 2} over four faces give 0, 2, 2, 2. The empty case is tested first because
      // size() - 1 would wrap.
      const uint32_t material =
          faceMaterials.empty() ? 0 : faceMaterials[std::min(face, faceMaterials.size() - 1)];
      // One copy for each triangle of the fan, so a quad adds two entries.
      mesh_.triangleAttributes.insert(mesh_.triangleAttributes.end(), polygons_[face].count - 2, material);
    }
    return true;
  }

  // The materials must number exactly what the list names, since face entries were checked against
  // that number. Their order among the children is their index. References are not skipped here,
  // unlike among the mesh's children.
  bool ReadMaterials(ID3DXFileData* list, const std::string& what, uint32_t expected) {
    std::vector<ComPtr<ID3DXFileData>> children;
    if (!ChildrenOf(list, what.c_str(), children)) return false;
    mesh_.materials.clear();
    for (const auto& child : children) {
      if (DataType(child.get()) != kMaterialId) continue;
      // Tested before adding, so a surplus material is refused without being read.
      if (mesh_.materials.size() == expected)
        return LogBadData("%s: more than the %u materials it names", what.c_str(), expected);
      mesh_.materials.emplace_back();
      if (!ReadMaterial(child.get(), mesh_.materials.back())) return false;
    }
    if (mesh_.materials.size() != expected)
      return LogBadData("%s: names %u materials, holds %zu", what.c_str(), expected, mesh_.materials.size());
    return true;
  }

  // The file has no ambient colour, so Ambient keeps the zeros the material was initialised with.
  bool ReadMaterial(ID3DXFileData* object, XMeshMaterial& out) {
    const std::string what = what_ + " material \"" + DataName(object) + "\"";
    {
      XDataReader in(object, what.c_str());
      D3DMATERIAL9& m = out.material;
      float specular[3], emissive[3];
      // Four floats are written starting at r, relying on r, g, b and a lying next to each other
      // in D3DCOLORVALUE.
      if (!in.Floats(&m.Diffuse.r, 4, "face colour") || !in.Floats(&m.Power, 1, "power") ||
          !in.Floats(specular, 3, "specular colour") || !in.Floats(emissive, 3, "emissive colour"))
        return false;
      // Specular and emissive are stored without alpha, so it is set to 1.
      m.Specular = {specular[0], specular[1], specular[2], 1.0f};
      m.Emissive = {emissive[0], emissive[1], emissive[2], 1.0f};
    }
    std::vector<ComPtr<ID3DXFileData>> children;
    if (!ChildrenOf(object, what.c_str(), children)) return false;
    for (const auto& child : children) {
      // Other children are ignored. With several texture names the last one stays.
      if (DataType(child.get()) != kTextureFilenameId) continue;
      XDataReader in(child.get(), what.c_str());
      if (!in.String(out.texture, "texture file name")) return false;
      out.hasTexture = true;
    }
    return true;
  }

  bool ReadSkinHeader(ID3DXFileData* object) {
    const std::string what = what_ + " skin header";
    XDataReader in(object, what.c_str());
    // Only checked for size: the bones are the SkinWeights blocks that follow.
    uint16_t perVertex = 0, perFace = 0, bones = 0;
    return in.Word(perVertex, "weights per vertex") && in.Word(perFace, "weights per face") &&
           in.Word(bones, "bone count");
  }

  // Adds one bone for each block, so a bone's index in the skin is the order of its block in the
  // file.
  bool ReadSkinWeights(ID3DXFileData* object) {
    const std::string what = what_ + " skin weights";
    XDataReader in(object, what.c_str());
    XSkinBone bone;
    uint32_t count = 0;
    // Each influence takes eight bytes, a vertex index and a weight, though the two are stored as
    // separate arrays.
    if (!in.String(bone.name, "bone name") || !in.Count(count, 8, "influence count")) return false;
    bone.vertices.resize(count);
    bone.weights.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      if (!in.Dword(bone.vertices[i], "influenced vertex")) return false;
      // The skin builder uses these numbers as indices into a per-position table.
      if (bone.vertices[i] >= mesh_.positions.size())
        return LogBadData("%s: bone \"%s\" influence %u names vertex %u of %zu", what.c_str(), bone.name.c_str(), i,
                          bone.vertices[i], mesh_.positions.size());
    }
    float offset[16];
    // All weights follow all vertex indices, and the matrix comes last, so the reads must keep
    // this order.
    if (!in.Floats(bone.weights.data(), count, "weights") || !in.Floats(offset, 16, "offset matrix")) return false;
    bone.offset = D3DXMATRIX(offset);
    mesh_.bones.push_back(std::move(bone));
    return true;
  }

  // Owned by the caller and filled in place, so a failed read leaves it partly filled.
  XMeshData& mesh_;
  // Names the mesh in log messages; the child readers add their own part to it.
  std::string what_;
  // The mesh's faces before they are cut into triangles, kept for the checks on normals and
  // materials.
  std::vector<Polygon> polygons_;
  // Position indices of all faces, end to end; polygons_ holds the ranges.
  std::vector<uint32_t> positionIndices_;
};

}  // namespace

// Expects an empty XMeshData: triangles, bones and other children are appended without clearing
// what is there.
bool ReadXMesh(ID3DXFileData* meshObject, XMeshData& mesh) { return MeshReader(mesh).Read(meshObject); }

}  // namespace gfx_mesh_load
