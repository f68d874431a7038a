#pragma once
// A 2D picture on the screen made of a few pre-transformed vertices (a textured quad, or any
// small strip or fan) with its own position, pivot, scale, mirror, rotation, colour, blending
// and filter, and optionally an offscreen surface holding an image for direct copies. Planes
// are reference counted and kept in the plane list (newest first), which the device reset walks
// to rebuild their surfaces and the frame walks to update them and draw the overlay planes.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_resource_registry.h"
#include "platform/gfx/d3d9/buffer.h"
#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/surface.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/win/types.h"

class D3DPlane;
class D3DTexture;

// Non-zero for success.
using D3DPlaneUpdateCallback = int (*)(D3DPlane* plane, double dt, void* data);

// One entry of a palettised image's colour table.
struct PlanePaletteEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t flags;
};

// Pre-transformed vertices: FVF XYZRHW | DIFFUSE | TEX1 (28 bytes) and the same with TEX2.
struct PlaneVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
struct PlaneVertex2 {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v, u2, v2;
};
static_assert(sizeof(PlaneVertex) == 28 && sizeof(PlaneVertex2) == 36);

inline constexpr uint32_t kPlaneFvf1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144
inline constexpr uint32_t kPlaneFvf2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;  // 0x244

class D3DPlane : public D3DDeviceResource {
 public:
  static constexpr uint32_t kHasTexture = 0x1;
  static constexpr uint32_t kHasSurface = 0x2;
  static constexpr uint32_t kHasVertexBuffer = 0x4;
  static constexpr uint32_t kMoved = 0x10000;        // positions must be transformed again
  static constexpr uint32_t kRecolour = 0x20000;     // every vertex takes `colour`
  static constexpr uint32_t kRealpha = 0x40000;      // every vertex takes `colour`'s alpha
  static constexpr uint32_t kUpdatePending = 0x80000;
  static constexpr uint32_t kTopLevel = 0x100000;    // drawn by the frame's overlay pass
  static constexpr uint32_t kBlankTexture = 0x200000;
  static constexpr uint32_t kMirrorU = 0x400000;
  static constexpr uint32_t kPixelCentre = 0x800000;  // transformed about pixel centres
  static constexpr uint32_t kTransformFlags = kMoved | kRecolour | kRealpha;

  // Puts the plane at the front of the plane list with a count of 1.
  D3DPlane();
  virtual ~D3DPlane();
  D3DPlane(const D3DPlane&) = delete;
  D3DPlane& operator=(const D3DPlane&) = delete;

  void AddRef() { ++refCount; }
  // Drops one reference; at 0 the plane is destroyed and 0 returned, else the count left.
  int Release();

  // A copy of `name`; null clears it.
  HRESULT SetName(const char* name);
  // The name, or "no name".
  const char* NameForLog() const;

  // The offscreen surface (and, in the default pool, its system-memory copy).
  HRESULT CreateSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                        const char* logName);
  // Decodes an image file into the surface, making it at the image's size when there is none.
  HRESULT LoadSurface(const char* fileName, D3DFORMAT format, D3DPOOL pool);

  // Vertices of FVF kPlaneFvf1 or kPlaneFvf2 only; transformed at once.
  HRESULT CreateVB(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices, uint32_t count,
                   uint32_t usage, D3DPOOL pool);
  void ReleaseVB();
  // Converts the vertices to two texture-coordinate sets (the second a copy of the first).
  HRESULT RemakeVB_TVertex2();
  // Writes the transformed vertices; `full` also copies rhw, colour and texture coordinates.
  HRESULT Transform(bool full);

  // A blank texture of the size and the quad that shows its image part.
  HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format,
                        uint32_t reserved, bool takeSize);
  // A texture from an image file (shared by name unless `loadFlags` bit 0) and its quad; bit
  // 0x400000 of `loadFlags` mirrors it horizontally.
  HRESULT LoadTexture(const char* fileName, uint32_t loadFlags, uint32_t usage, D3DFORMAT format,
                      D3DPOOL pool);
  // The back buffer stretched (linear) over the texture's image part, which a texture made
  // with D3DUSAGE_RENDERTARGET can take.
  HRESULT CopyBackBuffer();

  HRESULT Draw(bool setBlend);
  // Runs the update callback; E_FAIL (logged) when it reports failure.
  HRESULT Update(double dt);

  // D3DDeviceResource
  void ReleaseForReset() override;
  HRESULT RestoreAfterReset() override;
  int DropReference() override { return Release(); }

  std::atomic<int32_t> refCount{0};
  uint32_t flags = 0;
  std::optional<std::string> name;
  ComPtr<IDirect3DSurface9> surface;
  ComPtr<IDirect3DSurface9> sysSurface;  // only for a default-pool surface: restores it
  std::array<PlanePaletteEntry, 256> palette{};
  D3DPRIMITIVETYPE primitiveType = D3DPT_POINTLIST;
  uint32_t stride = 0;
  uint32_t fvf = 0;
  std::vector<uint8_t> vertices;  // the plane's own coordinates, `stride` bytes each
  ComPtr<IDirect3DVertexBuffer9> vertexBuffer;  // the transformed ones
  uint32_t vertexCount = 0;
  D3DTexture* texture = nullptr;  // one counted reference
  D3DPOOL pool = D3DPOOL_DEFAULT;
  D3DPlaneUpdateCallback updateCallback = nullptr;
  void* updateData = nullptr;
  struct {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
  } bounds;
  struct {
    float x = 0.0f, y = 0.0f, z = 0.0f;
  } position;
  int32_t width = 0;
  int32_t height = 0;
  struct {
    float x = 0.0f, y = 0.0f;
  } pivot;
  struct {
    float x = 1.0f, y = 1.0f;  // negative mirrors
  } scale;
  float angle = 0.0f;  // about z, radians
  D3DCOLOR colour = 0xFFFFFFFF;
  D3DTEXTUREFILTERTYPE filter = D3DTEXF_NONE;  // NONE: sampler 0 is left as it is
  D3DBLEND srcBlend = D3DBLEND_SRCALPHA;
  D3DBLEND destBlend = D3DBLEND_INVSRCALPHA;
  uint32_t reserved = 0;

 private:
  void ReleaseSurfaces();
  void DropTexture();
};

// A quad of `width` x `height` pixels whose corners sit half a pixel up and left of the pixel
// grid, showing texture coordinates u0..u1 and v0..v1, in triangle-strip order.
std::array<PlaneVertex, 4> MakePlaneQuad(float width, float height, float u0, float u1, float v0,
                                         float v1);

// A new plane (in `out` whatever the result) showing the image file as a texture or, without
// `asTexture`, in its surface.
HRESULT CreatePlane(const char* fileName, bool asTexture, uint32_t loadFlags, D3DFORMAT format,
                    D3DPOOL pool, D3DPlane** out);
// A new plane (in `out` whatever the result) showing `rect` of the texture (null: all of it),
// holding a reference of the texture.
HRESULT CreatePlane(D3DTexture* texture, const platform::win::RECT* rect, D3DPlane** out);

// The frame's walk of the plane list, under the device lock: every plane with an update
// callback is updated once with `dt` (callbacks may add and remove planes).
void UpdatePlaneList(double dt);
// Draws the planes marked top-level in list order, with their blending.
void DrawTopLevelPlanes();
