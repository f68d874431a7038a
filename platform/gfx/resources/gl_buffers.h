#pragma once
// Vertex and index buffers of the device. Each keeps a CPU copy that Lock hands out, so loader
// threads may fill buffers while the main thread draws; the OpenGL buffer behind it is made
// and brought up to date at draw time on the thread that owns the context.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/d3d9/buffer.h"
#include "platform/gfx/gl/gl_api.h"

namespace platform::gfx {

// OpenGL names of buffers released on any thread, deleted later by the owning thread.
struct GlNameGraveyard {
  std::mutex mutex;
  std::vector<GLuint> buffers;
  // Set with `buffers` made non-empty, under the mutex; read without it, so that a draw finding
  // nothing released takes no lock. A release it misses is found at the next draw.
  std::atomic<bool> pending{false};
};

// The smallest and largest of `count` indices of `width` bytes (2 or 4).
void ScanIndices(const void* indices, uint32_t count, uint32_t width, uint32_t* smallest,
                 uint32_t* largest);

class BufferStorage {
 public:
  // Largest buffer the device makes: far above anything the game asks for.
  static constexpr uint32_t kMaxBytes = 1u << 28;

  BufferStorage(uint32_t size, std::shared_ptr<GlNameGraveyard> graveyard);
  ~BufferStorage();
  BufferStorage(const BufferStorage&) = delete;
  BufferStorage& operator=(const BufferStorage&) = delete;

  HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
  HRESULT Unlock();
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

  // Owning thread, context current: binds the OpenGL buffer to `target` with everything locked
  // since the last call uploaded.
  void Bind(const GlApi& gl, GLenum target);
  // The OpenGL buffer Bind made (0 before the first Bind); owning thread.
  GLuint name() const { return name_; }
  // The smallest and largest of `count` indices from byte `offset`, each `width` bytes (2 or
  // 4); false when they reach past the end. Owning thread: it alone keeps the ranges scanned.
  bool IndexRange(uint64_t offset, uint32_t count, uint32_t width, uint32_t* smallest,
                  uint32_t* largest);

 private:
  // Index ranges already scanned, kept by the owning thread without a lock: a mesh draws the
  // same few subsets again and again. They hold while `writes_` stays at `scannedWrites_`.
  struct ScannedRange {
    uint64_t offset;
    uint32_t count;
    uint32_t width;
    uint32_t smallest;
    uint32_t largest;
  };
  static constexpr size_t kScannedRanges = 32;

  std::mutex mutex_;
  std::vector<uint8_t> bytes_;
  std::vector<ScannedRange> scanned_;
  uint64_t scannedWrites_ = 0;
  std::shared_ptr<GlNameGraveyard> graveyard_;
  GLuint name_ = 0;
  // Changed under the mutex on any thread; read without it by the owning thread. `writes_`
  // grows at every lock for writing and every unlock, `dirty_` is set with the range below.
  std::atomic<uint32_t> locks_{0};
  std::atomic<uint64_t> writes_{0};
  std::atomic<bool> dirty_{false};
  uint32_t dirtyBegin_ = 0;  // bytes changed since the last upload: [begin, end)
  uint32_t dirtyEnd_ = 0;
};

// What vertex and index buffers share: the description they were made with, and their bytes.
template <class Interface, class Desc>
class GlBuffer : public Interface {
 public:
  GlBuffer(const Desc& desc, std::shared_ptr<GlNameGraveyard> graveyard)
      : desc_(desc), storage_(desc.Size, std::move(graveyard)) {}

  HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
    return storage_.Lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return storage_.Unlock(); }
  HRESULT GetDesc(Desc* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
  }

  BufferStorage& storage() { return storage_; }

 protected:
  ~GlBuffer() override = default;
  Desc desc_;
  BufferStorage storage_;
};

class GlVertexBuffer final : public GlBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC> {
 public:
  using GlBuffer::GlBuffer;

 private:
  ~GlVertexBuffer() override = default;
};

class GlIndexBuffer final : public GlBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC> {
 public:
  using GlBuffer::GlBuffer;
  uint32_t indexSize() const { return desc_.Format == D3DFMT_INDEX32 ? 4 : 2; }

 private:
  ~GlIndexBuffer() override = default;
};

}  // namespace platform::gfx
