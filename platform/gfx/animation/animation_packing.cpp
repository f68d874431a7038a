/*
 * Turns a list of animations into a flat run of bytes and back. PackAnimations appends through
 * Writer and UnpackAnimations pulls the same fields in the same order through Reader, so a change
 * on one side needs its match on the other. Reader keeps a cursor that moves only when a read
 * succeeds, and a failed read travels up as false. Counts and lengths are checked against the
 * bytes left before memory is sized from them.
 */
#include "platform/gfx/animation/animation_packing.h"

#include <cstring>

#include "platform/gfx/effect/d3dx_effect.h"

namespace gfx_animation {
namespace {

constexpr char kMagic[4] = {'M', 'R', 'A', 'N'};

class Writer {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
  }
  // The shifts fix the byte order whatever the host's is: 0x01020304 goes out as 04 03 02 01.
  void U32(uint32_t value) {
    const uint8_t le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                           uint8_t(value >> 24)};
    Bytes(le, 4);
  }
  void F32(float value) {
    uint32_t bits;
    // Copying the bits keeps the float exact, where a cast would convert its value.
    std::memcpy(&bits, &value, 4);
    U32(bits);
  }
  // Moves the bytes out, so the writer is finished after this call.
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  // at_ never passes size_, so the subtraction cannot wrap.
  size_t Left() const { return size_ - at_; }
  bool Bytes(void* out, size_t size) {
    // Compared with what is left, not as at_ + size, which could overflow.
    if (size > Left()) return false;
    if (size) std::memcpy(out, bytes_ + at_, size);
    at_ += size;
    return true;
  }
  bool U32(uint32_t* value) {
    uint8_t le[4];
    if (!Bytes(le, 4)) return false;
    *value = uint32_t(le[0]) | uint32_t(le[1]) << 8 | uint32_t(le[2]) << 16 | uint32_t(le[3]) << 24;
    return true;
  }
  bool F32(float* value) {
    uint32_t bits;
    if (!U32(&bits)) return false;
    std::memcpy(value, &bits, 4);
    return true;
  }

 private:
  // Not owned: the bytes must outlive the reader.
  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
};

void WriteVectorKeys(Writer& out, const std::vector<D3DXKEY_VECTOR3>& keys) {
  for (const D3DXKEY_VECTOR3& key : keys) {
    out.F32(key.Time);
    out.F32(key.Value.x);
    out.F32(key.Value.y);
    out.F32(key.Value.z);
  }
}

bool ReadVectorKeys(Reader& in, uint32_t count, std::vector<D3DXKEY_VECTOR3>* keys) {
  // A key is four floats, 16 bytes: with 40 bytes left, 2 keys pass and 3 fail. Dividing avoids
  // the 32-bit overflow that count * 16 could have.
  if (count > in.Left() / 16) return false;
  keys->resize(count);
  for (D3DXKEY_VECTOR3& key : *keys) {
    if (!in.F32(&key.Time) || !in.F32(&key.Value.x) || !in.F32(&key.Value.y) ||
        !in.F32(&key.Value.z))
      return false;
  }
  return true;
}

bool ReadRotationKeys(Reader& in, uint32_t count, std::vector<D3DXKEY_QUATERNION>* keys) {
  // Five floats a key, hence 20 bytes.
  if (count > in.Left() / 20) return false;
  keys->resize(count);
  for (D3DXKEY_QUATERNION& key : *keys) {
    if (!in.F32(&key.Time) || !in.F32(&key.Value.x) || !in.F32(&key.Value.y) ||
        !in.F32(&key.Value.z) || !in.F32(&key.Value.w))
      return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> PackAnimations(const std::vector<AnimationKeys>& animations) {
  // A lone animation named "arm" with one scale key takes 8 + 4 + 3 + 12 + 16 = 43 bytes.
  Writer out;
  out.Bytes(kMagic, sizeof kMagic);
  out.U32(static_cast<uint32_t>(animations.size()));
  for (const AnimationKeys& animation : animations) {
    out.U32(static_cast<uint32_t>(animation.name.size()));
    out.Bytes(animation.name.data(), animation.name.size());
    out.U32(static_cast<uint32_t>(animation.scale.size()));
    out.U32(static_cast<uint32_t>(animation.rotation.size()));
    out.U32(static_cast<uint32_t>(animation.translation.size()));
    WriteVectorKeys(out, animation.scale);
    for (const D3DXKEY_QUATERNION& key : animation.rotation) {
      out.F32(key.Time);
      out.F32(key.Value.x);
      out.F32(key.Value.y);
      out.F32(key.Value.z);
      out.F32(key.Value.w);
    }
    WriteVectorKeys(out, animation.translation);
  }
  return out.Take();
}

HRESULT PackAnimationsIntoBuffer(const std::vector<AnimationKeys>& animations,
                                 ID3DXBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  const std::vector<uint8_t> packed = PackAnimations(animations);
  // The magic and the count make 8 bytes even with no animations, so the size asked for is never
  // zero.
  const HRESULT hr = D3DXCreateBuffer(static_cast<uint32_t>(packed.size()), buffer);
  if (FAILED(hr)) return hr;
  std::memcpy((*buffer)->GetBufferPointer(), packed.data(), packed.size());
  return D3D_OK;
}

bool UnpackAnimations(const uint8_t* bytes, size_t size, std::vector<AnimationKeys>* animations) {
  if (!bytes) return false;
  Reader in(bytes, size);
  char magic[4];
  uint32_t count = 0;
  if (!in.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !in.U32(&count)) return false;
  // Each animation takes at least its four counts.
  if (count > in.Left() / 16) return false;
  // Filled as a local list and moved out at the end, so a failure halfway leaves the caller's list
  // alone.
  std::vector<AnimationKeys> read(count);
  for (AnimationKeys& animation : read) {
    uint32_t nameLength = 0, scaleCount = 0, rotationCount = 0, translationCount = 0;
    if (!in.U32(&nameLength) || nameLength > in.Left()) return false;
    animation.name.resize(nameLength);
    if (!in.Bytes(animation.name.data(), nameLength)) return false;
    if (!in.U32(&scaleCount) || !in.U32(&rotationCount) || !in.U32(&translationCount)) return false;
    if (!ReadVectorKeys(in, scaleCount, &animation.scale) ||
        !ReadRotationKeys(in, rotationCount, &animation.rotation) ||
        !ReadVectorKeys(in, translationCount, &animation.translation))
      return false;
  }
  // A good packing followed by even one extra byte is refused.
  if (in.Left() != 0) return false;
  *animations = std::move(read);
  return true;
}

}  // namespace gfx_animation
