#pragma once
// Texture sources of the drawing code: an object that yields a D3DTexture when first asked, and
// the texture stage that binds one.
#include <cstdint>
#include <memory>
#include <string>

#include "vlib/noncopyable.h"
#include "platform/gfx/d3d9/texture.h"
#include "platform/gfx/d3d9/unknown.h"

class D3DTexture;

namespace velkor::graphic {

class texture_t : public noncopyable {
 public:
  virtual ~texture_t() = default;
  // The texture, made on first use; null when it cannot be had.
  virtual D3DTexture* get() = 0;

  // Makes the object ready for binding: runs `get` and keeps a reference to the device texture
  // it gives. Stays not ready (and tries again next time) when there is none; does nothing once
  // ready.
  void prepare();
  bool ready() const { return ready_; }
  IDirect3DBaseTexture9* device_texture() const { return deviceTexture_.get(); }

 private:
  ComPtr<IDirect3DBaseTexture9> deviceTexture_;
  bool ready_ = false;
};

using texture_handle_t = std::shared_ptr<texture_t>;

// A texture loaded from an image file with `levels` mip levels (1 while mipmapping is off).
class file_texture_t : public texture_t {
 public:
  file_texture_t(std::string fileName, uint32_t levels);
  D3DTexture* get() override;

  const std::string& file_name() const { return fileName_; }

 private:
  std::string fileName_;
  uint32_t levels_;
  std::shared_ptr<D3DTexture> texture_;  // one reference, released by the deleter
};

class texture_stage_t {
 public:
  explicit texture_stage_t(uint32_t stage) : stage_(stage) {}
  // Readies the texture and binds its device texture to the stage; an empty handle unbinds it.
  void bind(const texture_handle_t& texture) const;
  uint32_t stage() const { return stage_; }

 private:
  uint32_t stage_;
};

}  // namespace velkor::graphic
