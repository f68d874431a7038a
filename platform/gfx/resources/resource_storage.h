#pragma once
// The storage behind a texture or surface of the device. Textures and offscreen plain surfaces
// keep every level in memory in Direct3D's layout, so that any thread may create, lock and fill
// them; the device's thread uploads what changed before they are sampled or copied. Render
// targets (surfaces and textures) and depth-stencil surfaces live in OpenGL only and are read
// back when asked. OpenGL objects are made lazily on the device's thread, so creation works from
// any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/resources/device_link.h"
#include "platform/gfx/resources/format_table.h"
#include "platform/gfx/gl/gl_api.h"
#include "platform/win/types.h"

namespace platform::gfx {

enum class ResourceKind : uint8_t {
  kTexture,
  kCubeTexture,
  kRenderTarget,  // CreateRenderTarget
  kDepthStencil,
  kPlainSurface,  // CreateOffscreenPlainSurface
};

struct ResourceDesc {
  ResourceKind kind = ResourceKind::kTexture;
  const FormatInfo* format = nullptr;
  uint32_t usage = 0;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t levels = 1;  // levels the caller sees (1 with D3DUSAGE_AUTOGENMIPMAP)
  bool lockable = false;
};

// Number of levels of a full chain down to 1 x 1.
uint32_t FullChainLength(uint32_t width, uint32_t height);

class ResourceStorage {
 public:
  // Throws std::bad_alloc when the memory copy cannot be had.
  ResourceStorage(std::shared_ptr<DeviceLink> link, const ResourceDesc& desc);
  ~ResourceStorage();
  ResourceStorage(const ResourceStorage&) = delete;
  ResourceStorage& operator=(const ResourceStorage&) = delete;

  const ResourceDesc& desc() const { return desc_; }
  const FormatInfo& format() const { return *desc_.format; }
  const std::shared_ptr<DeviceLink>& link() const { return link_; }
  uint32_t faces() const { return desc_.kind == ResourceKind::kCubeTexture ? 6 : 1; }
  uint32_t LevelWidth(uint32_t level) const;
  uint32_t LevelHeight(uint32_t level) const;
  D3DSURFACE_DESC SurfaceDesc(uint32_t level) const;

  // Levels kept in memory (textures that are not render targets, offscreen plain surfaces).
  bool inMemory() const { return inMemory_; }
  bool renderTarget() const { return (desc_.usage & D3DUSAGE_RENDERTARGET) != 0; }
  bool depthStencil() const { return desc_.kind == ResourceKind::kDepthStencil; }

  // Locks of levels kept in memory, from any thread. D3DERR_INVALIDCALL for a rectangle outside
  // the level (or off the 4x4 grid of a block-compressed format), a level locked already, or a
  // device that is gone.
  HRESULT Lock(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked,
               const platform::win::RECT* rect, uint32_t flags);
  HRESULT Unlock(uint32_t face, uint32_t level);
  // `rect` null: the whole face (every face of a cube with face ~0u), every level.
  HRESULT AddDirtyRect(uint32_t face, const platform::win::RECT* rect);
  // After OpenGL drew or copied into level 0: levels made from it are due again.
  void ContentChanged() { mipsStale_ = true; }
  void RegenerateMips() { mipsStale_ = true; }

  // The memory copy of one level, for copies between resources; hold mutex() around its use.
  struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    ImageLayout layout;
    std::vector<uint8_t> bytes;
    bool locked = false;
    bool dirty = true;
    platform::win::RECT dirtyRect{};
  };
  std::mutex& mutex() { return mutex_; }
  Image& image(uint32_t face, uint32_t level) { return images_[face * desc_.levels + level]; }
  bool anyLocked();  // hold mutex()
  // Marks `rect` of a level changed in memory; hold mutex().
  void MarkDirty(Image& image, const platform::win::RECT& rect);

  // On the device's thread with its context current: makes the OpenGL objects and uploads what
  // changed in memory. Leaves the unpack state and the active unit's binding as they were.
  bool PrepareGl(const GlApi& gl);
  GLenum glTarget() const {
    return desc_.kind == ResourceKind::kCubeTexture ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  }
  // OpenGL texture target of one face for framebuffer attachment and uploads.
  GLenum FaceTarget(uint32_t face) const {
    return desc_.kind == ResourceKind::kCubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face
                                                    : GL_TEXTURE_2D;
  }
  GLuint glTexture() const { return texture_; }
  GLuint glRenderbuffer() const { return renderbuffer_; }

  // Locks of lockable render-target surfaces: read back and written back on the device's thread.
  std::vector<uint8_t>& gpuLockBuffer() { return gpuLock_; }
  platform::win::RECT gpuLockRect{};
  bool gpuLocked = false;
  bool gpuLockReadOnly = false;

 private:
  void CreateGl(const GlApi& gl);
  void UploadImage(const GlApi& gl, uint32_t face, uint32_t level, Image& image);

  std::shared_ptr<DeviceLink> link_;
  ResourceDesc desc_;
  bool inMemory_ = false;
  std::mutex mutex_;
  std::vector<Image> images_;
  // Set under the mutex whenever a level is marked changed (every level starts so), cleared
  // under it by PrepareGl before it looks for what to upload, and set again there for a level it
  // must leave for later. PrepareGl reads it without the lock, so that sampling a texture no one
  // has written takes none: a mark it misses on another thread is found at the next draw.
  std::atomic<bool> uploadsDue_{true};
  std::atomic<bool> mipsStale_{false};
  GLuint texture_ = 0;
  GLuint renderbuffer_ = 0;
  std::vector<uint8_t> gpuLock_;
};

// Whether `rect` lies inside a width x height image with a non-empty area.
bool RectInside(const platform::win::RECT& rect, uint32_t width, uint32_t height);

}  // namespace platform::gfx
