/*
 * Implements ID3DXBuffer over a byte vector whose size is fixed at construction, so the pointer
 * handed out holds for the object's life.
 */
#include <vector>

#include "platform/gfx/effect/d3dx_effect.h"

namespace {

class Buffer final : public ID3DXBuffer {
 public:
  // The vector zeroes its bytes itself.
  explicit Buffer(uint32_t size) : bytes_(size) {}
  void* GetBufferPointer() override { return bytes_.data(); }
  uint32_t GetBufferSize() override { return static_cast<uint32_t>(bytes_.size()); }

 private:
  ~Buffer() override = default;
  std::vector<unsigned char> bytes_;
};

}  // namespace

HRESULT D3DXCreateBuffer(uint32_t size, ID3DXBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = new Buffer(size);
  return D3D_OK;
}
