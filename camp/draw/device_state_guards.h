#pragma once
// Scoped device-state guards the camp's drawing needs beside the device layer's own: each reads
// one piece of state when made and, when the read succeeded, puts it back when it ends.
#include <cstdint>
#include <memory>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/texture.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::graphic {
class texture_t;
}

namespace velkor::camp {

// The view or projection transform; the device wrapper's cached matrix is put back with it.
class transform_guard_t {
 public:
  explicit transform_guard_t(D3DTRANSFORMSTATETYPE type);
  ~transform_guard_t();
  transform_guard_t(const transform_guard_t&) = delete;
  transform_guard_t& operator=(const transform_guard_t&) = delete;

 private:
  D3DTRANSFORMSTATETYPE type_;
  D3DXMATRIXA16 saved_;
  bool armed_ = false;
};

class viewport_guard_t {
 public:
  viewport_guard_t();
  ~viewport_guard_t();
  viewport_guard_t(const viewport_guard_t&) = delete;
  viewport_guard_t& operator=(const viewport_guard_t&) = delete;

 private:
  D3DVIEWPORT9 saved_{};
  bool armed_ = false;
};

class light_guard_t {
 public:
  explicit light_guard_t(uint32_t index);
  ~light_guard_t();
  light_guard_t(const light_guard_t&) = delete;
  light_guard_t& operator=(const light_guard_t&) = delete;

 private:
  uint32_t index_;
  D3DLIGHT9 saved_{};
  bool armed_ = false;
};

// Stage 0's texture; while armed (its read succeeded) stage 0 shows the image's texture, or none.
class image_texture_guard_t {
 public:
  explicit image_texture_guard_t(graphic::texture_t* image);
  ~image_texture_guard_t();
  image_texture_guard_t(const image_texture_guard_t&) = delete;
  image_texture_guard_t& operator=(const image_texture_guard_t&) = delete;

  bool armed() const { return armed_; }

 private:
  ComPtr<IDirect3DBaseTexture9> saved_;
  bool armed_ = false;
};

// Copy-on-write access to a shared viewport: the held one when no other holder shares it, else a
// private copy; an empty holder gets a zeroed viewport.
D3DVIEWPORT9& make_viewport_unique(std::shared_ptr<D3DVIEWPORT9>& viewport);

}  // namespace velkor::camp
