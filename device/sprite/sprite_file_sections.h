#pragma once
// The section readers shared by both layouts of sprite animation files (sections walked back
// to back, or found through a section table). Each reads one section at an offset, checks it
// against the bytes present and says where it ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/sprite/sprite_file.h"

namespace sprite_file {

// The whole file; reads are little-endian and only after `Has` said yes.
struct Bytes {
  const uint8_t* data = nullptr;
  size_t size = 0;

  bool Has(uint64_t offset, uint64_t length) const {
    return offset <= size && length <= size - offset;
  }
  uint16_t U16(uint64_t at) const {
    return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
  }
  int16_t I16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(uint64_t at) const {
    return static_cast<uint32_t>(U16(at)) | (static_cast<uint32_t>(U16(at + 2)) << 16);
  }
  float F32(uint64_t at) const;
};

// Which step of the read went wrong, with the bad numbers.
struct Failure {
  const char* step = "";
  std::string detail;
};
bool Fail(Failure* failure, const char* step, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The four signed header counts, refused below 0 (and textures above kSpriteMaxTextures).
struct Counts {
  int textures = 0;
  int cells = 0;
  int anchorLists = 0;
  int animations = 0;
};

enum class AnchorForm { kNone, kFixed, kCounted };

// Each reads its section at `offset` into `out` and sets `*end` to the first byte after it.
bool ReadTextures(const Bytes& bytes, uint64_t offset, int count, SpriteFileContents* out,
                  uint64_t* end, Failure* failure);
bool ReadAnchors(const Bytes& bytes, uint64_t offset, int count, AnchorForm form,
                 SpriteFileContents* out, uint64_t* end, Failure* failure);
// Cells name a texture below the texture count already read.
bool ReadCells(const Bytes& bytes, uint64_t offset, int count, SpriteFileContents* out,
               uint64_t* end, Failure* failure);
bool ReadAnimations(const Bytes& bytes, uint64_t offset, int count, SpriteFileContents* out,
                    Failure* failure);
// A 32-bit entry count, then the entries.
bool ReadTransforms(const Bytes& bytes, uint64_t offset, SpriteFileContents* out,
                    Failure* failure);

// Sections back to back from offset 12: textures, anchor points, cells, animations.
bool ReadSequentialLayout(const Bytes& bytes, const Counts& counts, AnchorForm form,
                          SpriteFileContents* out, Failure* failure);
// Sections placed by the section table at offset 12 (version 5), with cell transforms.
bool ReadIndexedLayout(const Bytes& bytes, const Counts& counts, SpriteFileContents* out,
                       Failure* failure);

}  // namespace sprite_file
