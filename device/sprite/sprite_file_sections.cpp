#include "device/sprite/sprite_file_sections.h"

#include <cstring>

namespace sprite_file {

namespace {

constexpr uint64_t kTextureEntry = 256;
constexpr uint64_t kTextureName = 252;
constexpr uint64_t kCellEntry = 16;
constexpr uint64_t kTransformEntry = 28;
constexpr uint64_t kAnimationEntry = 36;
constexpr uint64_t kAnimationName = 32;
constexpr uint32_t kAnchorListEnd = 0x7FFF7FFF;

bool HasEntries(const Bytes& bytes, uint64_t offset, uint64_t count, uint64_t entrySize) {
  // An empty section reads nothing, wherever its offset points. count < 2^32 and the entry
  // sizes are small, so the product cannot overflow.
  return count == 0 || bytes.Has(offset, count * entrySize);
}

// A NUL-terminated name in a fixed field; false when the field holds no NUL.
bool FieldText(const Bytes& bytes, uint64_t at, uint64_t field, std::string* text) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data + at);
  const void* nul = std::memchr(begin, 0, field);
  if (nul == nullptr) return false;
  text->assign(begin, static_cast<const char*>(nul));
  return true;
}

}  // namespace

// Texture entry, 256 bytes:
//   0  char[252] file name, NUL-terminated
// 252  i32       blend parameter
bool ReadTextures(const Bytes& bytes, uint64_t offset, int count, SpriteFileContents* out,
                  uint64_t* end, Failure* failure) {
  if (!HasEntries(bytes, offset, count, kTextureEntry)) {
    return Fail(failure, "textures", "%d entries at %llu past the end (%zu)", count,
                static_cast<unsigned long long>(offset), bytes.size);
  }
  out->textures.resize(count);
  for (int i = 0; i < count; ++i) {
    const uint64_t at = offset + i * kTextureEntry;
    if (!FieldText(bytes, at, kTextureName, &out->textures[i].name)) {
      return Fail(failure, "textures", "name of texture %d not terminated", i);
    }
    out->textures[i].blend = static_cast<int32_t>(bytes.U32(at + kTextureName));
  }
  *end = offset + count * kTextureEntry;
  return true;
}

// Fixed form (version 3), per list: u32[2] point words, 0x7FFF7FFF ending the list early.
// Counted form (versions 4 and 5), per list: u32 n, then u32[n] point words.
bool ReadAnchors(const Bytes& bytes, uint64_t offset, int count, AnchorForm form,
                 SpriteFileContents* out, uint64_t* end, Failure* failure) {
  *end = offset;
  if (form == AnchorForm::kNone) return true;
  out->anchorLists.resize(count);
  uint64_t at = offset;
  for (int i = 0; i < count; ++i) {
    SpriteAnchorList& list = out->anchorLists[i];
    list.first = static_cast<uint32_t>(out->anchorPoints.size());
    if (form == AnchorForm::kFixed) {
      if (!bytes.Has(at, 8)) {
        return Fail(failure, "anchors", "list %d of %d at %llu past the end (%zu)", i, count,
                    static_cast<unsigned long long>(at), bytes.size);
      }
      for (int k = 0; k < 2; ++k) {
        const uint32_t point = bytes.U32(at + 4 * k);
        if (point == kAnchorListEnd) break;
        out->anchorPoints.push_back(point);
        ++list.count;
      }
      at += 8;
      continue;
    }
    if (!bytes.Has(at, 4)) {
      return Fail(failure, "anchors", "count of list %d at %llu past the end (%zu)", i,
                  static_cast<unsigned long long>(at), bytes.size);
    }
    const uint32_t points = bytes.U32(at);
    at += 4;
    if (!HasEntries(bytes, at, points, 4)) {
      return Fail(failure, "anchors", "list %d holds %u points, past the end (%zu)", i, points,
                  bytes.size);
    }
    for (uint32_t k = 0; k < points; ++k) out->anchorPoints.push_back(bytes.U32(at + 4 * k));
    list.count = points;
    at += uint64_t{points} * 4;
  }
  *end = at;
  return true;
}

// Cell, 16 bytes:
//   0  u16 texture index     2  u16 frame number
//   4  i16 left              6  i16 top
//   8  i16 width            10  i16 height
//  12  i16 x offset         14  i16 y offset
bool ReadCells(const Bytes& bytes, uint64_t offset, int count, SpriteFileContents* out,
               uint64_t* end, Failure* failure) {
  if (!HasEntries(bytes, offset, count, kCellEntry)) {
    return Fail(failure, "cells", "%d entries at %llu past the end (%zu)", count,
                static_cast<unsigned long long>(offset), bytes.size);
  }
  out->cells.resize(count);
  for (int i = 0; i < count; ++i) {
    const uint64_t at = offset + i * kCellEntry;
    SpriteFileCell& cell = out->cells[i];
    cell.texture = bytes.U16(at);
    cell.frame = bytes.U16(at + 2);
    cell.left = bytes.I16(at + 4);
    cell.top = bytes.I16(at + 6);
    cell.width = bytes.I16(at + 8);
    cell.height = bytes.I16(at + 10);
    cell.x = bytes.I16(at + 12);
    cell.y = bytes.I16(at + 14);
    if (cell.texture >= out->textures.size()) {
      return Fail(failure, "cells", "cell %d uses texture %u of %zu", i, cell.texture,
                  out->textures.size());
    }
  }
  *end = offset + count * kCellEntry;
  return true;
}

// Cell-transform section: u32 entry count, then entries of 28 bytes:
//   0  i16 frame number      2  u16 ordinal within the frame
//   4  f32 angle X           8  f32 angle Y          12  f32 angle Z
//  16  f32 scale x          20  f32 scale y          24  f32 third scale
bool ReadTransforms(const Bytes& bytes, uint64_t offset, SpriteFileContents* out,
                    Failure* failure) {
  if (!bytes.Has(offset, 4)) {
    return Fail(failure, "transforms", "count at %llu past the end (%zu)",
                static_cast<unsigned long long>(offset), bytes.size);
  }
  const uint32_t count = bytes.U32(offset);
  const uint64_t first = offset + 4;
  if (!HasEntries(bytes, first, count, kTransformEntry)) {
    return Fail(failure, "transforms", "%u entries at %llu past the end (%zu)", count,
                static_cast<unsigned long long>(first), bytes.size);
  }
  out->transforms.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = first + i * kTransformEntry;
    SpriteFileTransform& entry = out->transforms[i];
    entry.frame = bytes.I16(at);
    entry.ordinal = bytes.U16(at + 2);
    for (int k = 0; k < 3; ++k) entry.angle[k] = bytes.F32(at + 4 + 4 * k);
    for (int k = 0; k < 3; ++k) entry.scale[k] = bytes.F32(at + 16 + 4 * k);
  }
  return true;
}

// Animation entry, 36 bytes:
//   0  char[32] name, NUL-terminated
//  32  u16      offset of the script text from the start of the file
//  34  u16      length of the script text
bool ReadAnimations(const Bytes& bytes, uint64_t offset, int count, SpriteFileContents* out,
                    Failure* failure) {
  if (!HasEntries(bytes, offset, count, kAnimationEntry)) {
    return Fail(failure, "animations", "%d entries at %llu past the end (%zu)", count,
                static_cast<unsigned long long>(offset), bytes.size);
  }
  out->animations.resize(count);
  for (int i = 0; i < count; ++i) {
    const uint64_t at = offset + i * kAnimationEntry;
    SpriteFileAnimation& animation = out->animations[i];
    if (!FieldText(bytes, at, kAnimationName, &animation.name)) {
      return Fail(failure, "animations", "name of animation %d not terminated", i);
    }
    const uint16_t scriptOffset = bytes.U16(at + kAnimationName);
    const uint16_t scriptLength = bytes.U16(at + kAnimationName + 2);
    if (!bytes.Has(scriptOffset, scriptLength)) {
      return Fail(failure, "animations", "script of \"%s\" at %u, %u bytes, past the end (%zu)",
                  animation.name.c_str(), scriptOffset, scriptLength, bytes.size);
    }
    animation.script = std::string_view(reinterpret_cast<const char*>(bytes.data) + scriptOffset,
                                        scriptLength);
  }
  return true;
}

}  // namespace sprite_file
