#pragma once
// Decoded images and the image files the game reads and writes: BMP, JPEG, TGA, PNG and DDS.
// Decoders check every header field against the bytes present and fail with an English text
// naming the bad numbers; nothing is read outside the given bytes and no allocation exceeds
// the size limits below.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::image {

// Pixel layouts, numbered as Direct3D numbers its formats (the D3DFMT values), so that the
// graphics layer can pass them through unchanged. Multi-byte pixels are little-endian words;
// A8R8G8B8 is therefore B, G, R, A in memory.
enum class PixelFormat : uint32_t {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
  A8 = 28,
  P8 = 41,  // palettised; only ever reported as a file's own format, never held
  L8 = 50,
  A8L8 = 51,
  Dxt1 = 0x31545844,  // "DXT1"
  Dxt2 = 0x32545844,
  Dxt3 = 0x33545844,
  Dxt4 = 0x34545844,
  Dxt5 = 0x35545844,
};

// The container, numbered as D3DX numbers them (D3DXIFF_*).
enum class FileFormat : uint32_t { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4 };

// D3DRTYPE_TEXTURE and D3DRTYPE_CUBETEXTURE.
enum class ResourceKind : uint32_t { Texture = 3, CubeTexture = 5 };

// What a file says about itself, shaped like D3DX's image information.
struct ImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 1;
  uint32_t mipLevels = 1;
  PixelFormat format = PixelFormat::Unknown;  // the file's own pixel layout
  ResourceKind resourceType = ResourceKind::Texture;
  FileFormat fileFormat = FileFormat::Bmp;
};

struct ImageLevel {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;  // bytes from one row (for DXT formats one row of 4x4 blocks) to the next
  std::vector<uint8_t> bytes;  // rows top to bottom
};

struct Image {
  ImageInfo info;
  // Layout of `levels`: A8R8G8B8 for every file but DDS, whose pixels keep the file's layout
  // (DXT blocks stay compressed).
  PixelFormat format = PixelFormat::A8R8G8B8;
  uint32_t faces = 1;      // 6 for a cube map, faces in Direct3D's order (+X, -X, +Y, -Y, +Z, -Z)
  uint32_t mipLevels = 1;  // per face
  std::vector<ImageLevel> levels;  // face 0's chain from the largest level, then face 1's ...

  const ImageLevel& Level(uint32_t face, uint32_t mip) const { return levels[face * mipLevels + mip]; }
};

// Largest side and largest pixel count of any image read.
inline constexpr uint32_t kMaxImageSide = 16384;
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 26;

// The container is recognised by its signature; bytes with no known signature are tried as TGA.
bool ReadImageInfo(std::span<const uint8_t> file, ImageInfo& info, std::string& error);
bool DecodeImage(std::span<const uint8_t> file, Image& image, std::string& error);

// Rows of A8R8G8B8 pixels to encode.
struct BgraView {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;
  const uint8_t* bytes = nullptr;
};

// 32-bit with a BITMAPV4HEADER carrying the alpha mask when `alpha`, else 24-bit; bottom-up.
bool EncodeBmp(const BgraView& pixels, bool alpha, std::vector<uint8_t>& out, std::string& error);
// 8-bit RGBA when `alpha`, else RGB.
bool EncodePng(const BgraView& pixels, bool alpha, std::vector<uint8_t>& out, std::string& error);
// Baseline, quality 1-100.
bool EncodeJpeg(const BgraView& pixels, int quality, std::vector<uint8_t>& out,
                std::string& error);
// Every level (and face) of `image` in its own pixel layout.
bool EncodeDds(const Image& image, std::vector<uint8_t>& out, std::string& error);

}  // namespace platform::image
