#pragma once
// Round shadows: batches of textured ground quads that figures fill during the frame and that the
// shadow pass draws in one indexed call each, subtracting light with a reverse-subtract blend.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/graphics/drawing/graphic_texture.h"
#include "platform/gfx/d3d9/d3d9_types.h"

namespace velkor::render {
struct context_t;
}

namespace velkor::graphic {

// Position and diffuse colour (the alpha byte is a shadow's strength).
struct l_vertex_t {
  static constexpr uint32_t fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  float x, y, z;
  uint32_t diffuse;
};

template <class Vertex>
struct textured_vertex_t : Vertex {
  static constexpr uint32_t fvf = Vertex::fvf | D3DFVF_TEX1;
  float u, v;
};

using shadow_vertex_t = textured_vertex_t<l_vertex_t>;
static_assert(sizeof(shadow_vertex_t) == 24 && shadow_vertex_t::fvf == 0x142);

}  // namespace velkor::graphic

namespace velkor::core {

namespace SHADOW {

class shadow_t {
 public:
  shadow_t() = default;
  shadow_t(const shadow_t&) = delete;
  shadow_t& operator=(const shadow_t&) = delete;
  virtual void draw(render::context_t& context) = 0;
  virtual ~shadow_t() = default;

  // Counts draws, so that code filling a batch can tell one render from the next.
  int count = -1;
};

// 16-bit indices: one batch holds at most 65,536 vertices between two draws.
template <class Vertices, class Indices>
struct indexed_vertices_t {
  static constexpr size_t kMaxVertices = 65536;

  // Appends vertices and their triangle indices (relative to the first appended vertex). Refuses
  // what would pass the index range or name a vertex outside the appended ones.
  bool append(const typename Vertices::value_type* first, size_t vertex_count, const uint16_t* index_first,
              size_t index_count) {
    const size_t base = vertices.size();
    if (vertex_count > kMaxVertices - base) return refuse();
    for (size_t i = 0; i < index_count; ++i) {
      if (index_first[i] >= vertex_count) return refuse();
    }
    vertices.insert(vertices.end(), first, first + vertex_count);
    for (size_t i = 0; i < index_count; ++i) indices.push_back(static_cast<uint16_t>(base + index_first[i]));
    return true;
  }

  Vertices vertices;
  Indices indices;
  // Set by a refused append, cleared by the next draw: the refusal is logged once per render.
  bool overflowed = false;

 private:
  bool refuse() {
    overflowed = true;
    return false;
  }
};

// Runs `draw` on every live batch with the pass-0 context; expired entries are replaced by the
// last entry, which is examined next.
void shadow_pass(std::vector<std::weak_ptr<shadow_t>>& shadows, render::context_t& context);

}  // namespace SHADOW

namespace ROUND_SHADOW {

class shadow_t : public SHADOW::shadow_t,
                 public SHADOW::indexed_vertices_t<std::vector<graphic::shadow_vertex_t>, std::vector<unsigned short>> {
 public:
  explicit shadow_t(graphic::texture_handle_t texture);
  void draw(render::context_t& context) override;

  graphic::texture_handle_t texture;
  int last_stamp = -1;
  std::vector<graphic::shadow_vertex_t> faded;

 private:
  void draw_indexed(const std::vector<graphic::shadow_vertex_t>& source);
  void fade(float start, float end);
};

// The file texture "battle\shadow" of the interface images.
graphic::texture_handle_t make_texture();

}  // namespace ROUND_SHADOW

}  // namespace velkor::core
