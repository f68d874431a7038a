/*
 * The constructor takes the lock and notes stride and count, Read and Write copy single elements
 * by byte offset, and the destructor unlocks. Without a lock every access returns false, so
 * callers may loop without testing ok().
 */
#pragma once
// A mesh's vertex buffer held locked for a scope, read element by element.
#include <cstdint>
#include <cstring>

#include "platform/gfx/mesh/d3dx_mesh.h"

class LockedVertices {
 public:
  // Pass D3DLOCK_READONLY for reading alone and 0 when writing. The mesh is not reference counted
  // here and must outlive the object.
  LockedVertices(ID3DXMesh* mesh, uint32_t flags) : mesh_(mesh) {
    if (mesh_ == nullptr) {
      result_ = E_FAIL;
      return;
    }
    void* data = nullptr;
    result_ = mesh_->LockVertexBuffer(flags, &data);
    if (FAILED(result_)) return;
    bytes_ = static_cast<uint8_t*>(data);
    stride_ = mesh_->GetNumBytesPerVertex();
    count_ = mesh_->GetNumVertices();
  }
  ~LockedVertices() {
    if (bytes_ != nullptr) mesh_->UnlockVertexBuffer();
  }
  // A copy would unlock the same buffer a second time.
  LockedVertices(const LockedVertices&) = delete;
  LockedVertices& operator=(const LockedVertices&) = delete;

  HRESULT result() const { return result_; }
  bool ok() const { return bytes_ != nullptr; }
  uint32_t count() const { return count_; }

  // False for a vertex past the end or an element that does not fit the vertex.
  template <typename T>
  bool Read(uint32_t vertex, int32_t offset, T& out) const {
    if (!Fits(vertex, offset, sizeof(T))) return false;
    // Copied bytewise, as an element need not be aligned for T.
    std::memcpy(&out, At(vertex, offset), sizeof(T));
    return true;
  }
  template <typename T>
  bool Write(uint32_t vertex, int32_t offset, const T& value) {
    if (!Fits(vertex, offset, sizeof(T))) return false;
    std::memcpy(At(vertex, offset), &value, sizeof(T));
    return true;
  }

 private:
  bool Fits(uint32_t vertex, int32_t offset, size_t size) const {
    // With a stride of 32, eight bytes fit at offset 24 but not at 28. The sum is 64-bit so it
    // cannot wrap.
    return ok() && vertex < count_ && offset >= 0 && uint64_t(offset) + size <= stride_;
  }
  uint8_t* At(uint32_t vertex, int32_t offset) const {
    return bytes_ + size_t(vertex) * stride_ + size_t(offset);
  }

  ID3DXMesh* mesh_;
  HRESULT result_ = E_FAIL;
  uint8_t* bytes_ = nullptr;
  uint32_t stride_ = 0;
  uint32_t count_ = 0;
};
