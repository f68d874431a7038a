/*
 * Turns one described part into triangles appended to a geometry that several parts can share.
 * AppendFigurePart picks the shape, and that shape's method computes corners and sends them
 * through Vertex and Triangle, the two places that grow the vertex and triangle arrays. The
 * per-vertex arrays grow in step, as do the triangles and their materials, so one index fits the
 * whole group. Triangle indices count from the start of the geometry, so a shape reads the current
 * vertex count before adding its own.
 */
#include "tools/xfile_writer/figure_shapes.h"

#include <cmath>

namespace xfile_writer {
namespace {

using Vec3 = std::array<float, 3>;

class PartBuilder {
 public:
  // Both references are kept, so the part and the geometry must outlive the builder. A centre
  // height of 3 and a height of 2 give a bottom_ of 2, the level from which Vertex measures its
  // blend.
  PartBuilder(const FigurePart& part, FigureGeometry& geometry) : part_(part), geometry_(geometry) {
    bottom_ = part.center[1] - Height() / 2;
  }

  // Emits 24 vertices and 12 triangles. Sides share no corners, because each needs its own normal
  // and UVs at the same position.
  void Box() {
    const Vec3 half{part_.size[0] / 2, part_.size[1] / 2, part_.size[2] / 2};
    // Each side: its outward axis, and the two axes its UVs run along (u right, v down).
    struct Side {
      Vec3 normal, right, down;
    };
    const Side sides[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Side& side : sides) {
      const uint32_t first = static_cast<uint32_t>(geometry_.positions.size());
      // The corners run through (u, v) = (0,0), (1,0), (1,1), (0,1), and 2u - 1 turns 0..1 into
      // -1..1 along the axis. With centre 0 and size 2 on each axis, corner 0 of the first side is
      // (-1, 1, -1).
      for (int corner = 0; corner < 4; ++corner) {
        const float u = corner == 1 || corner == 2 ? 1.f : 0.f;
        const float v = corner >= 2 ? 1.f : 0.f;
        Vec3 p;
        for (int a = 0; a < 3; ++a)
          p[a] = part_.center[a] +
                 half[a] * (side.normal[a] + (2 * u - 1) * side.right[a] + (2 * v - 1) * side.down[a]);
        Vertex(p, side.normal, {u, v});
      }
      Triangle(first, first + 1, first + 2);
      Triangle(first, first + 2, first + 3);
    }
  }

  // Here size means radius, height and number of sides. The number is truncated to an integer and
  // must be positive, since it divides the angle. Eight sides give 18 wall vertices, 9 for each
  // cap and 32 triangles.
  void Cylinder() {
    const float radius = part_.size[0];
    const float height = part_.size[1];
    const int sides = static_cast<int>(part_.size[2]);
    constexpr float kTurn = 6.28318530718f;
    const float top = bottom_ + height;
    const uint32_t ring = static_cast<uint32_t>(geometry_.positions.size());
    // One step more than there are sides: the last pair lies where the first does but has u = 1
    // instead of 0. Reusing the first pair would run the texture backwards across the last side.
    for (int i = 0; i <= sides; ++i) {
      const float angle = kTurn * static_cast<float>(i) / static_cast<float>(sides);
      const float x = std::cos(angle), z = std::sin(angle);
      const float u = static_cast<float>(i) / static_cast<float>(sides);
      Vertex({part_.center[0] + radius * x, top, part_.center[2] + radius * z}, {x, 0, z}, {u, 0});
      Vertex({part_.center[0] + radius * x, bottom_, part_.center[2] + radius * z}, {x, 0, z}, {u, 1});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(sides); ++i) {
      const uint32_t a = ring + 2 * i;
      Triangle(a, a + 1, a + 3);
      Triangle(a, a + 3, a + 2);
    }
    for (const bool upper : {true, false}) {
      const float y = upper ? top : bottom_;
      const Vec3 normal{0, upper ? 1.f : -1.f, 0};
      // The caps need vertices of their own, as their normals point along the axis and not outward
      // like those of the wall.
      const uint32_t centre = static_cast<uint32_t>(geometry_.positions.size());
      Vertex({part_.center[0], y, part_.center[2]}, normal, {0.5f, 0.5f});
      for (int i = 0; i < sides; ++i) {
        const float angle = kTurn * static_cast<float>(i) / static_cast<float>(sides);
        const float x = std::cos(angle), z = std::sin(angle);
        Vertex({part_.center[0] + radius * x, y, part_.center[2] + radius * z}, normal, {0.5f + x / 2, 0.5f - z / 2});
      }
      for (uint32_t i = 0; i < static_cast<uint32_t>(sides); ++i) {
        // The remainder closes the rim: with 8 sides, i = 7 joins the last rim vertex to the
        // first. The two caps list their corners in opposite orders so that each faces away from
        // the cylinder.
        const uint32_t a = centre + 1 + i, b = centre + 1 + (i + 1) % static_cast<uint32_t>(sides);
        if (upper) Triangle(centre, b, a);
        else Triangle(centre, a, b);
      }
    }
  }

  void FreeTriangle() {
    Vec3 corners[3];
    for (int c = 0; c < 3; ++c) corners[c] = {part_.corners[3 * c], part_.corners[3 * c + 1], part_.corners[3 * c + 2]};
    const Vec3 a{corners[1][0] - corners[0][0], corners[1][1] - corners[0][1], corners[1][2] - corners[0][2]};
    const Vec3 b{corners[2][0] - corners[0][0], corners[2][1] - corners[0][1], corners[2][2] - corners[0][2]};
    Vec3 normal{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // A triangle without area has a zero cross product, which stays a zero normal instead of being
    // divided by zero.
    if (length > 0)
      for (float& n : normal) n /= length;
    uint32_t index[3];
    for (int c = 0; c < 3; ++c) index[c] = SharedCorner(corners[c], normal);
    Triangle(index[0], index[1], index[2]);
  }

 private:
  // Looks only among corners of earlier free triangles, by exact float equality. A reused vertex
  // keeps the normal, UVs and weights of the triangle that first made it.
  uint32_t SharedCorner(const Vec3& position, const Vec3& normal) {
    for (uint32_t shared : geometry_.sharedCorners)
      if (geometry_.positions[shared] == position) return shared;
    const auto index = static_cast<uint32_t>(geometry_.positions.size());
    Vertex(position, normal, {position[0], position[2]});
    geometry_.sharedCorners.push_back(index);
    return index;
  }

  float Height() const { return part_.size[1]; }

  void Vertex(const Vec3& position, const Vec3& normal, std::array<float, 2> uv) {
    geometry_.positions.push_back(position);
    geometry_.normals.push_back(normal);
    geometry_.uvs.push_back(uv);
    std::vector<std::pair<std::string, float>> weights;
    if (!part_.topBone.empty()) {
      // Blends linearly from bone at the bottom to topBone at the top: a quarter of the way up
      // gives 0.75 and 0.25. A part without height goes wholly to bone.
      const float up = Height() > 0 ? (position[1] - bottom_) / Height() : 0.f;
      weights.push_back({part_.bone, 1.f - up});
      weights.push_back({part_.topBone, up});
    } else if (!part_.bone.empty()) {
      weights.push_back({part_.bone, 1.f});
    }
    geometry_.weights.push_back(std::move(weights));
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    geometry_.triangles.push_back({a, b, c});
    geometry_.triangleMaterials.push_back(part_.material);
  }

  const FigurePart& part_;
  FigureGeometry& geometry_;
  float bottom_ = 0;
};

}  // namespace

void AppendFigurePart(const FigurePart& part, FigureGeometry& geometry) {
  PartBuilder builder(part, geometry);
  if (part.triangle) builder.FreeTriangle();
  else if (part.cylinder) builder.Cylinder();
  else builder.Box();
}

}  // namespace xfile_writer
