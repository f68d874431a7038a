/*
 * Converts a figure description into the tree of X-file objects that the encoders write. The
 * builder first works out the world matrix of each frame, then Build walks the root frames and
 * nests child frames and meshes inside them by matching names. Animation sets and key tables
 * follow as top-level objects and refer to frames and sets by name. The frame objects carry local
 * matrices, while the world matrices serve the skin offsets alone. Values are appended in the
 * order their templates declare, because the file carries no member names.
 */
#include "tools/xfile_writer/figure_tree.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/xfile_writer/figure_shapes.h"
#include "tools/xfile_writer/figure_templates.h"

namespace xfile_writer {
namespace {

using Matrix = std::array<float, 16>;

// With row vectors the left factor acts first, so Multiply(local, parent) applies the frame's own
// transform and then its parent's.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) out[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
  return out;
}

// Row vectors, left-handed: rotation about Y, then X, then Z, then the translation.
Matrix FrameMatrix(const FigureFrame& frame) {
  constexpr float kDegree = 0.017453292f;
  const float y = frame.rotation[1] * kDegree, x = frame.rotation[0] * kDegree, z = frame.rotation[2] * kDegree;
  const Matrix aboutY{std::cos(y), 0, -std::sin(y), 0, 0, 1, 0, 0, std::sin(y), 0, std::cos(y), 0, 0, 0, 0, 1};
  const Matrix aboutX{1, 0, 0, 0, 0, std::cos(x), std::sin(x), 0, 0, -std::sin(x), std::cos(x), 0, 0, 0, 0, 1};
  const Matrix aboutZ{std::cos(z), std::sin(z), 0, 0, -std::sin(z), std::cos(z), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Matrix out = Multiply(Multiply(aboutY, aboutX), aboutZ);
  // The translation goes into the last row after the rotations are combined, so it is not itself
  // rotated.
  for (int i = 0; i < 3; ++i) out[12 + i] = frame.translation[i];
  return out;
}

// Frames hold only rotations and translations, so the inverse is the transposed rotation.
Matrix InverseRigid(const Matrix& m) {
  Matrix out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r * 4 + c] = m[c * 4 + r];
  // The translation is the negated old one turned by the transposed rotation, so the loop above
  // must have filled that in. Without rotation, (0, 3, 0) simply becomes (0, -3, 0).
  for (int c = 0; c < 3; ++c)
    out[12 + c] = -(m[12] * out[c] + m[13] * out[4 + c] + m[14] * out[8 + c]);
  out[15] = 1;
  return out;
}

class FigureTreeBuilder {
 public:
  // Parents must be listed before their children: at() throws std::out_of_range for a parent that
  // has no matrix yet. A child moved up by 2 under a root moved up by 1 gets a world height of 3.
  explicit FigureTreeBuilder(const FigureDescription& figure) : figure_(figure) {
    for (const FigureFrame& frame : figure.frames) {
      const Matrix local = FrameMatrix(frame);
      world_[frame.name] = frame.parent.empty() ? local : Multiply(local, world_.at(frame.parent));
    }
  }

  XTree Build() {
    XTree tree;
    // Skips the 16 characters of the file header and the newline after them, which this template's
    // text starts with. EncodeXFile writes the header itself, so it must not appear again in the
    // body.
    tree.templates = {kMeshMaterialNameTemplate + 17, kObjectTransformTemplate, kObjectKeyTableTemplate};
    if (figure_.hasTransform) {
      XObject transform{"ObjectTransform", "", {}, {}, {}};
      for (float v : figure_.transform) transform.Float(v);
      tree.objects.push_back(transform);
    }
    // Only roots are added here; Frame brings in the rest by recursion.
    for (const FigureFrame& frame : figure_.frames)
      if (frame.parent.empty()) tree.objects.push_back(Frame(frame));
    if (!figure_.sets.empty()) {
      XObject ticks{"AnimTicksPerSecond", "", {}, {}, {}};
      tree.objects.push_back(ticks.Dword(figure_.ticksPerSecond));
    }
    for (const FigureSet& set : figure_.sets) tree.objects.push_back(AnimationSet(set));
    for (const FigureSet& set : figure_.sets)
      if (set.hasKeyTable) tree.objects.push_back(KeyTable(set));
    return tree;
  }

 private:
  static void PutMatrix(XObject& object, const Matrix& m) {
    for (float v : m) object.Float(v);
  }

  // Writes the local matrix, since nesting already implies the parent's. Frame names must be
  // unique and not empty: children are found by comparing their parent with this name, and an
  // empty name would match the empty parent of every root, itself included.
  XObject Frame(const FigureFrame& frame) const {
    XObject object{"Frame", frame.name, {}, {}, {}};
    XObject transform{"FrameTransformMatrix", "", {}, {}, {}};
    PutMatrix(transform, FrameMatrix(frame));
    object.children.push_back(transform);
    for (const FigureMesh& mesh : figure_.meshes)
      if (mesh.frame == frame.name) object.children.push_back(Mesh(mesh));
    for (const FigureFrame& child : figure_.frames)
      if (child.parent == frame.name) object.children.push_back(Frame(child));
    return object;
  }

  // Merges the parts of the mesh into one geometry and writes it as one Mesh object. The part
  // materials are indices into mesh.materials, so that list must keep its order.
  XObject Mesh(const FigureMesh& mesh) const {
    FigureGeometry geometry;
    for (const FigurePart& part : mesh.parts) AppendFigurePart(part, geometry);
    const auto vertices = static_cast<uint32_t>(geometry.positions.size());
    const auto triangles = static_cast<uint32_t>(geometry.triangles.size());
    XObject object{"Mesh", mesh.name, {}, {}, {}};
    object.Dword(vertices);
    for (const auto& p : geometry.positions) object.Float(p[0]).Float(p[1]).Float(p[2]);
    PutFaces(object, geometry);

    XObject normals{"MeshNormals", "", {}, {}, {}};
    normals.Dword(vertices);
    for (const auto& n : geometry.normals) normals.Float(n[0]).Float(n[1]).Float(n[2]);
    // There is one normal for each vertex, so the faces of the normals use the same indices as
    // those of the positions.
    PutFaces(normals, geometry);
    object.children.push_back(normals);

    XObject uvs{"MeshTextureCoords", "", {}, {}, {}};
    uvs.Dword(vertices);
    for (const auto& uv : geometry.uvs) uvs.Float(uv[0]).Float(uv[1]);
    object.children.push_back(uvs);

    XObject list{"MeshMaterialList", "", {}, {}, {}};
    // The number of materials and the number of faces come first, then one material index for each
    // triangle; the materials themselves follow as children.
    list.Dword(static_cast<uint32_t>(mesh.materials.size())).Dword(triangles);
    for (uint32_t material : geometry.triangleMaterials) list.Dword(material);
    for (const FigureMaterial& material : mesh.materials) list.children.push_back(Material(material));
    object.children.push_back(list);

    if (!mesh.materialNames.empty()) {
      XObject names{"MeshMaterialName", "", {}, {}, {}};
      names.Dword(static_cast<uint32_t>(mesh.materialNames.size()));
      for (const std::string& name : mesh.materialNames) names.String(name);
      object.children.push_back(names);
    }
    PutSkin(object, geometry);
    return object;
  }

  static void PutFaces(XObject& object, const FigureGeometry& geometry) {
    object.Dword(static_cast<uint32_t>(geometry.triangles.size()));
    for (const auto& t : geometry.triangles) object.Dword(3).Dword(t[0]).Dword(t[1]).Dword(t[2]);
  }

  static XObject Material(const FigureMaterial& material) {
    XObject object{"Material", material.name, {}, {}, {}};
    for (float c : material.color) object.Float(c);
    // After the face colour the standard Material template expects the specular power, here 8,
    // then the specular and emissive colours, both black here.
    object.Float(8.0f).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0);
    if (!material.texture.empty()) {
      XObject texture{"TextureFilename", "", {}, {}, {}};
      object.children.push_back(texture.String(material.texture));
    }
    return object;
  }

  // Adds the skin header and one SkinWeights object for each bone, in the order the vertices first
  // name them. A mesh whose vertices name no bone gets neither.
  void PutSkin(XObject& mesh, const FigureGeometry& geometry) const {
    std::vector<std::string> bones;
    size_t perVertex = 0;
    for (const auto& weights : geometry.weights) {
      perVertex = std::max(perVertex, weights.size());
      for (const auto& [bone, weight] : weights)
        if (std::find(bones.begin(), bones.end(), bone) == bones.end()) bones.push_back(bone);
    }
    if (bones.empty()) return;
    // Counts the distinct bones over the three corners of a triangle. Corners weighted to {A, B},
    // {A, B} and {B, C} give 2 for a vertex but 3 for the face. Entries of weight 0 count too.
    size_t perFace = 0;
    for (const auto& t : geometry.triangles) {
      std::vector<std::string> used;
      for (uint32_t corner : t)
        for (const auto& entry : geometry.weights[corner])
          if (std::find(used.begin(), used.end(), entry.first) == used.end()) used.push_back(entry.first);
      perFace = std::max(perFace, used.size());
    }
    XObject header{"XSkinMeshHeader", "", {}, {}, {}};
    header.Word(static_cast<uint32_t>(perVertex)).Word(static_cast<uint32_t>(perFace));
    header.Word(static_cast<uint32_t>(bones.size()));
    mesh.children.push_back(header);
    // The indices and weights are collected in one pass, so the two lists stay parallel when they
    // are written one after the other.
    for (const std::string& bone : bones) {
      std::vector<uint32_t> indices;
      std::vector<float> weights;
      for (uint32_t v = 0; v < geometry.weights.size(); ++v)
        for (const auto& [name, weight] : geometry.weights[v])
          if (name == bone) {
            indices.push_back(v);
            weights.push_back(weight);
          }
      XObject skin{"SkinWeights", "", {}, {}, {}};
      skin.String(bone).Dword(static_cast<uint32_t>(indices.size()));
      for (uint32_t index : indices) skin.Dword(index);
      for (float weight : weights) skin.Float(weight);
      // The offset matrix takes a vertex from model space into the bone's space at rest. The
      // transform of the mesh's own frame does not enter, so skinned vertices are taken as model
      // coordinates. A bone that is not a frame makes at() throw.
      PutMatrix(skin, InverseRigid(world_.at(bone)));
      mesh.children.push_back(skin);
    }
  }

  // Groups the flat key list by frame, in order of first appearance, and each group by key type.
  // Every Animation refers to its frame by name.
  static XObject AnimationSet(const FigureSet& set) {
    XObject object{"AnimationSet", set.name, {}, {}, {}};
    std::vector<std::string> frames;
    for (const FigureKey& key : set.keys)
      if (std::find(frames.begin(), frames.end(), key.frame) == frames.end()) frames.push_back(key.frame);
    for (const std::string& frame : frames) {
      XObject animation{"Animation", "", {}, {frame}, {}};
      // In X files type 0 is rotation, 1 scale and 2 position. Keys of other types are not
      // written, and a type without keys gets no AnimationKey object.
      for (uint32_t type = 0; type < 3; ++type) {
        XObject keys{"AnimationKey", "", {}, {}, {}};
        uint32_t count = 0;
        for (const FigureKey& key : set.keys) count += key.frame == frame && key.type == type;
        if (count == 0) continue;
        keys.Dword(type).Dword(count);
        // Keys keep the order of the description, with no sorting by time, so the set must list
        // them in the order playback expects.
        for (const FigureKey& key : set.keys) {
          if (key.frame != frame || key.type != type) continue;
          keys.Dword(key.time).Dword(static_cast<uint32_t>(key.values.size()));
          for (float v : key.values) keys.Float(v);
        }
        animation.children.push_back(keys);
      }
      object.children.push_back(animation);
    }
    return object;
  }

  // The values follow ObjectKeyTable member by member. The set's name ties the table to its
  // animation set, as the two are separate top-level objects.
  static XObject KeyTable(const FigureSet& set) {
    XObject object{"ObjectKeyTable", "", {}, {}, {}};
    object.String(set.name).Dword(set.mode).Dword(static_cast<uint32_t>(set.entries.size()));
    for (const FigureKeyEntry& entry : set.entries) object.Dword(entry.time).Dword(entry.kind).Dword(entry.value);
    return object;
  }

  const FigureDescription& figure_;
  std::map<std::string, Matrix> world_;
};

}  // namespace

XTree BuildFigureTree(const FigureDescription& figure) { return FigureTreeBuilder(figure).Build(); }

}  // namespace xfile_writer
