/*
 * Reads DDS files into levels that keep their stored pixel format, and writes such images back.
 * ReadDds checks the header, identifies the format and adds up the size of all levels before it
 * copies anything, so its copy loop needs no checks of its own. EncodeDds first makes sure that
 * the levels hold enough bytes, then fills in the header and packs the rows. Both share the table
 * of masked formats and one level order: the whole mip chain of a face, then the next face.
 */
#include <bit>
#include <cstring>

#include "platform/image/byte_reader.h"
#include "platform/image/image_codecs.h"
#include "platform/image/pixel_format.h"

namespace platform::image {
namespace {

constexpr uint32_t kHeaderBytes = 128;  // "DDS " and the 124-byte header

constexpr uint32_t kFlagCaps = 0x1, kFlagHeight = 0x2, kFlagWidth = 0x4, kFlagPitch = 0x8,
                   kFlagPixelFormat = 0x1000, kFlagMipCount = 0x20000, kFlagLinearSize = 0x80000;
constexpr uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCc = 0x4, kPfRgb = 0x40,
                   kPfLuminance = 0x20000;
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipmap = 0x400000;
constexpr uint32_t kCaps2Cubemap = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;

// Describes an uncompressed format the way the header does, by kind, depth and masks.
struct MaskedFormat {
  PixelFormat format;
  uint32_t flags;  // kPfRgb, kPfLuminance or kPfAlpha, plus kPfAlphaPixels when alpha is kept
  uint32_t bits;
  uint32_t masks[4];  // red, green, blue, alpha
};

// Shared by both directions: ReadPixelFormat searches it by kind, depth and masks, EncodeDds by
// format. Each format must have a single row, because the writer does not stop at its first match.
constexpr MaskedFormat kMaskedFormats[] = {
    {PixelFormat::A8R8G8B8, kPfRgb | kPfAlphaPixels, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
    {PixelFormat::X8R8G8B8, kPfRgb, 32, {0xFF0000, 0xFF00, 0xFF, 0}},
    {PixelFormat::R8G8B8, kPfRgb, 24, {0xFF0000, 0xFF00, 0xFF, 0}},
    {PixelFormat::R5G6B5, kPfRgb, 16, {0xF800, 0x07E0, 0x001F, 0}},
    {PixelFormat::A1R5G5B5, kPfRgb | kPfAlphaPixels, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}},
    {PixelFormat::X1R5G5B5, kPfRgb, 16, {0x7C00, 0x03E0, 0x001F, 0}},
    {PixelFormat::A4R4G4B4, kPfRgb | kPfAlphaPixels, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}},
    {PixelFormat::L8, kPfLuminance, 8, {0xFF, 0, 0, 0}},
    {PixelFormat::A8L8, kPfLuminance | kPfAlphaPixels, 16, {0xFF, 0, 0, 0xFF00}},
    {PixelFormat::A8, kPfAlpha, 8, {0, 0, 0, 0xFF}},
};

// The value may come straight from a file. Four-character codes are cast to PixelFormat here and
// back again in EncodeDds, so a block-compressed format's enum value has to be its code.
bool IsKeptFormat(uint32_t value) {
  const PixelFormat format = static_cast<PixelFormat>(value);
  return IsBlockCompressed(format) || IsConvertible(format);
}

// Pixel format block at offset 76 (32 bytes):
//   76 size (32)   80 flags   84 four-character code   88 bits per pixel
//   92 red mask    96 green mask   100 blue mask   104 alpha mask
bool ReadPixelFormat(const uint8_t* p, PixelFormat& format, std::string& error) {
  const uint32_t flags = ReadU32(p + 80);
  // A four-character code settles the format alone; depth and masks are not looked at.
  if (flags & kPfFourCc) {
    const uint32_t code = ReadU32(p + 84);
    if (IsKeptFormat(code)) {
      format = static_cast<PixelFormat>(code);
      return true;
    }
    char text[5] = {};
    for (int i = 0; i < 4; ++i) {
      const char c = static_cast<char>(code >> (8 * i));
      text[i] = c >= 0x20 && c < 0x7F ? c : '?';
    }
    return Fail(error, "DDS: unsupported four-character code \"%s\" (0x%08X)", text, code);
  }
  const uint32_t bits = ReadU32(p + 88);
  uint32_t masks[4] = {ReadU32(p + 92), ReadU32(p + 96), ReadU32(p + 100), ReadU32(p + 104)};
  const uint32_t kind = flags & (kPfRgb | kPfLuminance | kPfAlpha);
  // Without the alpha flag the alpha mask has no meaning, so one left at 0xFF000000 still matches
  // X8R8G8B8. Alpha-only formats are exempt, as that mask is all they have.
  if (!(flags & kPfAlphaPixels) && kind != kPfAlpha) masks[3] = 0;
  for (const MaskedFormat& known : kMaskedFormats) {
    // The alpha flag is left out of the comparison on both sides; the alpha mask tells A8R8G8B8
    // from X8R8G8B8.
    if ((known.flags & ~kPfAlphaPixels) == kind && known.bits == bits &&
        std::memcmp(known.masks, masks, sizeof masks) == 0) {
      format = known.format;
      return true;
    }
  }
  return Fail(error,
              "DDS: unsupported pixel format (flags 0x%X, %u bits, masks 0x%X 0x%X 0x%X 0x%X)",
              flags, bits, masks[0], masks[1], masks[2], masks[3]);
}

// Counts the halvings of the longer side down to 1: 256 x 64 gives bit_width(256) = 9 levels, 256
// to 1.
uint32_t FullChain(uint32_t width, uint32_t height) {
  return static_cast<uint32_t>(std::bit_width(width > height ? width : height));
}

// The shorter side stops at 1 while the longer goes on: for 256 x 64, mip 7 is 2 x 1. The shift
// must stay below 32, which ReadDds ensures by checking the level count first.
uint32_t Smaller(uint32_t side, uint32_t mip) { return side >> mip ? side >> mip : 1; }

}  // namespace

// File layout (little-endian): "DDS ", then the 124-byte header:
//    4 header size (124)   8 flags   12 height   16 width   20 pitch or linear size (not used)
//   24 depth (not used)   28 mip level count (with flag 0x20000; 0 means 1)   32 reserved x 11
//   76 pixel format (above)   108 caps   112 caps2 (0x200 cube map, 0xFC00 its six faces,
//   0x200000 volume)   116 caps3   120 caps4   124 reserved
// then at 128 the levels, largest first, rows packed without padding (DXT: rows of 4x4 blocks);
// a cube map holds face +X's whole chain, then -X's, +Y's, -Y's, +Z's and -Z's.
bool ReadDds(std::span<const uint8_t> file, ImageInfo& info, Image* image, std::string& error) {
  const uint8_t* p = file.data();
  // Covers every header field read below, here and in ReadPixelFormat.
  if (file.size() < kHeaderBytes)
    return Fail(error, "DDS: %zu bytes, shorter than the header", file.size());
  if (ReadU32(p + 4) != 124) return Fail(error, "DDS: header size %u, not 124", ReadU32(p + 4));
  const uint32_t flags = ReadU32(p + 8);
  const uint32_t height = ReadU32(p + 12);
  const uint32_t width = ReadU32(p + 16);
  const uint32_t mipCount = ReadU32(p + 28);
  const uint32_t caps2 = ReadU32(p + 112);
  if (!CheckImageSize("DDS", width, height, error)) return false;
  if (caps2 & kCaps2Volume) return Fail(error, "DDS: volume textures are not supported");
  const bool cube = caps2 & kCaps2Cubemap;
  // The copy loop expects six faces in a row, so a partial cube map cannot be read.
  if (cube && (caps2 & kCaps2AllFaces) != kCaps2AllFaces)
    return Fail(error, "DDS: cube map without all six faces (caps2 0x%X)", caps2);
  if (cube && width != height) return Fail(error, "DDS: cube map faces of %u x %u", width, height);
  PixelFormat format;
  if (!ReadPixelFormat(p, format, error)) return false;
  // The count is believed only when its flag is set, and a 0 still means the top level exists.
  uint32_t levels = (flags & kFlagMipCount) && mipCount ? mipCount : 1;
  if (levels > FullChain(width, height))
    return Fail(error, "DDS: %u mip levels for %u x %u", levels, width, height);

  const uint32_t faces = cube ? 6 : 1;
  uint64_t chainBytes = 0;
  for (uint32_t mip = 0; mip < levels; ++mip)
    chainBytes += LevelBytes(format, Smaller(width, mip), Smaller(height, mip));
  // Kept in 64 bits so that the sum over levels and faces is compared before anything is narrowed
  // to size_t.
  const uint64_t needed = chainBytes * faces;
  if (needed > file.size() - kHeaderBytes)
    return Fail(error, "DDS: %u x %u, %u levels, %u faces need %llu bytes, %zu present", width,
                height, levels, faces, static_cast<unsigned long long>(needed),
                file.size() - kHeaderBytes);

  info = ImageInfo{};
  info.width = width;
  info.height = height;
  info.mipLevels = levels;
  info.format = format;
  info.resourceType = cube ? ResourceKind::CubeTexture : ResourceKind::Texture;
  info.fileFormat = FileFormat::Dds;
  if (!image) return true;

  image->info = info;
  image->format = format;
  image->faces = faces;
  image->mipLevels = levels;
  image->levels.clear();
  image->levels.reserve(size_t{faces} * levels);
  const uint8_t* at = p + kHeaderBytes;
  // The level of a face and mip therefore ends up at index face * levels + mip.
  for (uint32_t face = 0; face < faces; ++face) {
    for (uint32_t mip = 0; mip < levels; ++mip) {
      ImageLevel level;
      level.width = Smaller(width, mip);
      level.height = Smaller(height, mip);
      // Rows are packed in the file, so the pitch is just the row's own bytes.
      level.pitch = static_cast<uint32_t>(RowBytes(format, level.width));
      const size_t bytes = static_cast<size_t>(LevelBytes(format, level.width, level.height));
      // Stays inside the file because the check above added up the same LevelBytes values.
      level.bytes.assign(at, at + bytes);
      at += bytes;
      image->levels.push_back(std::move(level));
    }
  }
  return true;
}

bool EncodeDds(const Image& image, std::vector<uint8_t>& out, std::string& error) {
  const PixelFormat format = image.format;
  if (!IsKeptFormat(static_cast<uint32_t>(format)))
    return Fail(error, "DDS: cannot write pixel format %u", static_cast<uint32_t>(format));
  if (image.faces != 1 && image.faces != 6) return Fail(error, "DDS: %u faces", image.faces);
  // With faces and mipLevels both at least 1, this also guarantees that levels[0] exists.
  if (image.mipLevels == 0 || image.levels.size() != size_t{image.faces} * image.mipLevels)
    return Fail(error, "DDS: %zu levels for %u faces of %u mip levels", image.levels.size(),
                image.faces, image.mipLevels);
  const ImageLevel& top = image.levels[0];
  uint64_t total = kHeaderBytes;
  for (const ImageLevel& level : image.levels) {
    const uint64_t rowBytes = RowBytes(format, level.width);
    // A pitch wider than the row is accepted, but then each row, the last included, must have its
    // full pitch in the buffer.
    if (rowBytes > level.pitch || uint64_t{level.pitch} * RowCount(format, level.height) > level.bytes.size())
      return Fail(error, "DDS: a level of %u x %u holds too few bytes", level.width, level.height);
    // Counts packed rows, not the pitch, because the copy loop drops any padding.
    total += LevelBytes(format, level.width, level.height);
  }

  // Zero filling also sets the reserved words and the fields not written below.
  out.assign(static_cast<size_t>(total), 0);
  uint8_t* p = out.data();
  std::memcpy(p, "DDS ", 4);
  WriteU32(p + 4, 124);
  const bool compressed = IsBlockCompressed(format);
  uint32_t flags = kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat;
  // The flag says how to read the field at 20: the top level's whole size for block formats, one
  // row's bytes for the others.
  flags |= compressed ? kFlagLinearSize : kFlagPitch;
  if (image.mipLevels > 1) flags |= kFlagMipCount;
  WriteU32(p + 8, flags);
  WriteU32(p + 12, top.height);
  WriteU32(p + 16, top.width);
  WriteU32(p + 20, static_cast<uint32_t>(compressed ? LevelBytes(format, top.width, top.height)
                                                    : RowBytes(format, top.width)));
  WriteU32(p + 28, image.mipLevels);
  WriteU32(p + 76, 32);
  if (compressed) {
    WriteU32(p + 80, kPfFourCc);
    WriteU32(p + 84, static_cast<uint32_t>(format));
  } else {
    for (const MaskedFormat& known : kMaskedFormats) {
      if (known.format != format) continue;
      WriteU32(p + 80, known.flags);
      WriteU32(p + 88, known.bits);
      for (int i = 0; i < 4; ++i) WriteU32(p + 92 + 4 * i, known.masks[i]);
    }
  }
  uint32_t caps = kCapsTexture;
  // Complex marks a file with more than one surface, whether from mip levels or from cube faces.
  if (image.mipLevels > 1) caps |= kCapsMipmap | kCapsComplex;
  if (image.faces == 6) caps |= kCapsComplex;
  WriteU32(p + 108, caps);
  // All six face bits are set together, as ReadDds refuses a cube map that lacks one.
  WriteU32(p + 112, image.faces == 6 ? kCaps2Cubemap | kCaps2AllFaces : 0);

  uint8_t* at = p + kHeaderBytes;
  for (const ImageLevel& level : image.levels) {
    const size_t rowBytes = static_cast<size_t>(RowBytes(format, level.width));
    // The source steps by its pitch and the output by the packed row, which closes the gaps
    // between rows. RowCount sets the number of rows, since a block format stores one per four
    // pixel lines.
    for (uint32_t row = 0; row < RowCount(format, level.height); ++row, at += rowBytes)
      std::memcpy(at, level.bytes.data() + size_t{level.pitch} * row, rowBytes);
  }
  return true;
}

}  // namespace platform::image
