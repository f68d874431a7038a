/*
 * Checks a sprite file's header, picks the layout by its signature and hands the bytes to the
 * matching section reader. Errors travel as a false return with the step and detail stored in a
 * Failure, and ReadSpriteFile logs them once at the end. On failure the output is reset, so a
 * caller does not see half-read records.
 */
#include "device/sprite/sprite_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "device/sprite/sprite_file_sections.h"
#include "vlib/log.h"

namespace sprite_file {

// Copies the bits of the 32-bit word; a pointer cast would break the aliasing rules.
float Bytes::F32(uint64_t at) const {
  const uint32_t word = U32(at);
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

// Returns false so that a reader can fail with a single return statement. Detail beyond 255
// characters is cut off.
bool Fail(Failure* failure, const char* step, const char* format, ...) {
  failure->step = step;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  failure->detail = text;
  return false;
}

}  // namespace sprite_file

namespace {

using namespace sprite_file;

struct Version {
  char family[4];
  char number;
  AnchorForm anchors;
  bool sectionTable;
};

// Only the pairs listed here are accepted, so "SPX2" is refused. The anchor form matters only for
// rows without a section table, as ReadIndexedLayout uses the counted form itself.
constexpr Version kVersions[] = {
    {"SPA", '2', AnchorForm::kNone, false},    {"SPA", '3', AnchorForm::kFixed, false},
    {"SPA", '4', AnchorForm::kCounted, false}, {"SPA", '5', AnchorForm::kCounted, true},
    {"SPX", '0', AnchorForm::kNone, false},    {"SPX", '3', AnchorForm::kFixed, false},
    {"SPX", '4', AnchorForm::kCounted, false}, {"SPX", '5', AnchorForm::kCounted, true},
};

// Header, 12 bytes:
//   0  char[4] signature "SPA2".."SPA5", "SPX0", "SPX3".."SPX5"
//   4  i16     texture count
//   6  i16     cell count
//   8  i16     anchor-list count (frame numbers with an anchor-point list)
//  10  i16     animation count
bool ReadHeader(const Bytes& bytes, const Version** version, Counts* counts, Failure* failure) {
  // Must come first: the signature and the four counts below are read from these 12 bytes.
  if (!bytes.Has(0, 12)) return Fail(failure, "header", "file of %zu bytes", bytes.size);
  *version = nullptr;
  for (const Version& candidate : kVersions) {
    if (std::memcmp(bytes.data, candidate.family, 3) == 0 && bytes.data[3] == candidate.number) {
      *version = &candidate;
    }
  }
  if (*version == nullptr) {
    return Fail(failure, "header", "signature %02X %02X %02X %02X", bytes.data[0], bytes.data[1],
                bytes.data[2], bytes.data[3]);
  }
  counts->textures = bytes.I16(4);
  counts->cells = bytes.I16(6);
  counts->anchorLists = bytes.I16(8);
  counts->animations = bytes.I16(10);
  // Counts are signed, so stored bytes FF FF read as -1; passed on to a vector resize, that would
  // become a huge size.
  if (counts->textures < 0 || counts->cells < 0 || counts->anchorLists < 0 ||
      counts->animations < 0) {
    return Fail(failure, "header", "negative count: textures %d cells %d anchors %d animations %d",
                counts->textures, counts->cells, counts->anchorLists, counts->animations);
  }
  // SpriteData keeps its textures in a fixed array of this size, and LoadTextures fills it without
  // a check of its own.
  if (counts->textures > kSpriteMaxTextures) {
    return Fail(failure, "header", "texture count %d over %d", counts->textures,
                kSpriteMaxTextures);
  }
  return true;
}

}  // namespace

bool ReadSpriteFile(const uint8_t* data, size_t size, const char* name, SpriteFileContents* out) {
  *out = SpriteFileContents{};
  // Null data counts as 0 bytes, so it fails the header check instead of being read.
  const Bytes bytes{data, data ? size : 0};
  Failure failure;
  const Version* version = nullptr;
  Counts counts;
  bool ok = ReadHeader(bytes, &version, &counts, &failure);
  if (ok) {
    out->family = version->family[2] == 'A' ? SpriteFamily::kSpa : SpriteFamily::kSpx;
    out->version = version->number;
    ok = version->sectionTable ? ReadIndexedLayout(bytes, counts, out, &failure)
                               : ReadSequentialLayout(bytes, counts, version->anchors, out,
                                                      &failure);
  }
  if (!ok) {
    LogPrintf("SpriteFile:%s: error. %s \"%s\"", failure.step, failure.detail.c_str(),
              name ? name : "");
    *out = SpriteFileContents{};
  }
  return ok;
}
