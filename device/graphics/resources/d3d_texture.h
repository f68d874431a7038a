#pragma once
// The engine's reference-counted texture: a device texture (plain or cube) made from an image
// file, from image bytes in memory, or blank at a size, with what rebuilds it after a device
// reset. Textures loaded from files are shared by name through the name index.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_resource_registry.h"
#include "device/graphics/resources/image_bytes.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/texture.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/win/types.h"

// Mip levels given to file and memory loads (1 by default); callers set it around loads.
extern uint32_t g_TextureMipLevels;
// File and memory loads make textures of the image size divided by this (1 by default; 0 counts
// as 1). Callers set it just before a load and back to 1 right after.
extern uint32_t g_TextureReduce;

// `LoadTexture` flag: always make a new texture, even when one of that name exists.
inline constexpr uint32_t kLoadTextureForceNew = 0x1;

// A stored sub-image: its bytes and where in level 0 it goes.
struct D3DTexturePiece {
  ImageBytes bytes;
  platform::win::RECT rect{};
};

class D3DTexture final : public D3DDeviceResource {
 public:
  static constexpr uint32_t kFlagPrivate = 0x1;  // never returned by name lookups
  static constexpr uint32_t kFlagCube = 0x2;

  // Registers itself in the texture set with a count of 1.
  D3DTexture();
  ~D3DTexture();
  D3DTexture(const D3DTexture&) = delete;
  D3DTexture& operator=(const D3DTexture&) = delete;

  // The first texture of the name index with `name`'s key, not private when `skipPrivate`, of
  // `format` (any when 0); no reference added. Null for a null or empty name.
  static D3DTexture* Find(const char* name, bool skipPrivate, D3DFORMAT format);
  // The first texture of the texture set whose display name equals `name` ignoring case.
  static D3DTexture* FindByDisplayName(const char* name);

  void AddRef() { ++refCount; }
  // Drops one reference; at 0 the texture is destroyed. Returns the count left.
  int Release();
  // Releases the texture in `*slot` (if any) and clears the slot.
  static void ReleaseSlot(D3DTexture** slot);

  // Blank, private texture of one level; format 0 is the back buffer's format.
  HRESULT Create(uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format, D3DPOOL pool);
  // From encoded image bytes; `name` is only used in log lines.
  HRESULT Create(const void* data, uint32_t size, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                 const char* name);
  // From an image file (through the image cache when it is enabled); names the texture.
  HRESULT Create(const char* name, uint32_t usage, D3DFORMAT format, D3DPOOL pool);
  HRESULT CreateCubeTex(const void* data, uint32_t size, D3DFORMAT format);
  HRESULT CreateCubeTex(const char* name, D3DFORMAT format);

  // Replaces the file name and re-registers the texture in the name index under its new key.
  bool SetName(const char* name);

  // Decodes image bytes into level 0 at `dest`.
  HRESULT Load(const void* data, uint32_t size, const platform::win::RECT* dest);
  // Loads the image file with its top-left corner at (x, y).
  HRESULT LoadAt(const char* name, int x, int y);
  // Stores the image file's bytes as a piece at (x, y) without touching the texture.
  HRESULT AddPiece(const char* name, int x, int y);
  // Fills `rect` (null = all) of level 0, clamped to the texture.
  HRESULT ColorFill(const platform::win::RECT* rect, D3DCOLOR color);

  // The device-reset pair: copy level 0 to system memory, and rebuild from that copy (opaque
  // black without one).
  HRESULT Backup();
  HRESULT Restore();

  // Two triangles as a strip from user memory, with this texture on stage 0.
  HRESULT DrawPrimitive(uint32_t fvf, const void* vertices, uint32_t stride);
  // The same for a texture object that may be null (then no texture is bound).
  static HRESULT DrawPrimitive(D3DTexture* texture, uint32_t fvf, const void* vertices,
                               uint32_t stride);
  // Draws the texture over the screen rectangle `dest` (left, top, right, bottom). `src` null
  // is the whole texture, else a rectangle in the image file's pixels. `angle` rotates about
  // the rectangle's centre, in radians.
  HRESULT Draw(const float* dest, const float* src, D3DCOLOR color, float angle);
  // `src` null means the whole image. A source of negative width draws those columns mirrored
  // left-right, into `dest` with its edges in order.
  HRESULT DrawRect(const platform::win::RECT* dest, const platform::win::RECT* src,
                   D3DCOLOR color, float angle);

  bool IsCube() const { return (flags & kFlagCube) != 0; }
  IDirect3DTexture9* Texture2D() const {
    return IsCube() ? nullptr : static_cast<IDirect3DTexture9*>(texture.get());
  }
  IDirect3DCubeTexture9* CubeTexture() const {
    return IsCube() ? static_cast<IDirect3DCubeTexture9*>(texture.get()) : nullptr;
  }
  // The display name, or "no name".
  const char* NameForLog() const;

  // D3DDeviceResource
  void ReleaseForReset() override;
  HRESULT RestoreAfterReset() override;
  int DropReference() override { return Release(); }

  std::atomic<int32_t> refCount{1};
  uint32_t flags = 0;
  std::optional<std::string> fileName;
  std::optional<std::string> displayName;
  std::string key;  // upper-cased fileName; the name index key, empty without a name
  ComPtr<IDirect3DBaseTexture9> texture;
  ComPtr<IDirect3DBaseTexture9> backup;  // system-memory copy across a reset
  uint32_t usage = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  uint32_t filter = 0;
  std::vector<D3DTexturePiece> pieces;  // touched under the device lock
  uint32_t texWidth = 0;
  uint32_t texHeight = 0;
  uint32_t imageWidth = 0;
  uint32_t imageHeight = 0;
  uint32_t sourceWidth = 0;
  uint32_t sourceHeight = 0;

 private:
  HRESULT CreateFromMemory(const void* data, uint32_t size, bool cube, uint32_t usage,
                           D3DFORMAT format, D3DPOOL pool, const char* name);
  HRESULT CreateFromFile(const char* name, bool cube, uint32_t usage, D3DFORMAT format,
                         D3DPOOL pool);
  void IndexUnderKey(std::string newKey);
};

// Each hands out one reference through `out` (null on failure): E_FAIL without a device,
// E_OUTOFMEMORY when the object cannot be made.
HRESULT LoadTexture(const char* name, uint32_t loadFlags, uint32_t usage, D3DFORMAT format,
                    D3DPOOL pool, D3DTexture** out);
HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format,
                      D3DPOOL pool, D3DTexture** out);
HRESULT CreateTextureFromMemory(const void* data, uint32_t size, uint32_t usage,
                                D3DFORMAT format, D3DPOOL pool, D3DTexture** out);
