#pragma once
// A particle of the visual effects: a textured quad facing the screen, with a position, size,
// pivot, rotation, colour and texture rectangle that seven tracks animate over its life. Its
// head mirrors an effect's (slot, layer, flags, masks, elapsed time) so that its layer's
// CVertexMgr advances, draws and deletes it by the same rules as the effect list does effects.
#include <cstddef>
#include <cstdint>

#include "effect/billboard/billboard_desc.h"
#include "effect/billboard/billboard_track.h"
#include "platform/win/types.h"

class D3DTexture;

// Bits of CBillboard::flags.
inline constexpr uint32_t kBillboardRegistered = 1u << 0;
inline constexpr uint32_t kBillboardUpdated = 1u << 1;
inline constexpr uint32_t kBillboardKeepOnFinish = 1u << 2;  // the batcher only unregisters it

// Bits of CBillboard::trackMask: the tracks that keep running once the life has passed.
inline constexpr uint32_t kTrackPosition = 1u << 1;
inline constexpr uint32_t kTrackSize = 1u << 2;
inline constexpr uint32_t kTrackPivot = 1u << 3;
inline constexpr uint32_t kTrackRotation = 1u << 4;
inline constexpr uint32_t kTrackColor = 1u << 5;
inline constexpr uint32_t kTrackAlpha = 1u << 6;
inline constexpr uint32_t kTrackUV = 1u << 7;

inline constexpr uint32_t kScreenVertexFVF = 0x1C4;  // XYZRHW | DIFFUSE | SPECULAR | TEX1
inline constexpr uint32_t kWorldVertexFVF = 0x1C2;   // XYZ | DIFFUSE | SPECULAR | TEX1

struct SScreenVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  uint32_t specular;  // its alpha carries the fog factor
  float u, v;
};
static_assert(sizeof(SScreenVertex) == 32);

struct SWorldVertex {
  float x, y, z;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};
static_assert(sizeof(SWorldVertex) == 28);

// Room for the vertices of any one billboard.
inline constexpr int kBillboardMaxVertices = 4;
inline constexpr int kBillboardVertexBytes = 32;

class CBillboard {
 public:
  CBillboard(const SBillboardDesc& desc, int layer, double life);
  // Releases the texture reference.
  virtual ~CBillboard();
  CBillboard(const CBillboard&) = delete;
  CBillboard& operator=(const CBillboard&) = delete;

  // Particles come and go by the thousand a second: their memory is recycled.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;

  // Runs the tracks (the batcher has advanced `elapsed` already); false when the billboard ends.
  virtual bool Update(double dt);
  // Draws this billboard alone; false when it has no vertices.
  virtual bool Draw();
  // Writes the vertices into `out` (room for kBillboardMaxVertices of GetVertexSize bytes);
  // 0 when nothing is to be drawn.
  virtual int BuildVertices(void* out);
  virtual uint32_t GetFVF() const;
  virtual uint32_t GetVertexSize() const;
  // The unprojected rectangle (left, top, right, bottom) of the current values.
  virtual void GetScreenRect(float out[4]) const;

  int32_t index = -1;
  int32_t layer;
  SBillboardDesc desc;
  double life;
  float alpha;  // the alpha track's start value
  uint32_t flags = 0;
  uint32_t updateMask;
  uint32_t drawMask = 1;
  double elapsed = 0.0;
  double timeScale = 1.0;
  D3DTexture* texture = nullptr;  // one reference
  bool depthTest = true;

  D3DXVECTOR3 position;
  float width;
  float height;
  float pivotX;
  float pivotY;
  float rotation;
  uint32_t color;
  float uv[4];

  SBillboardTrack<3> positionTrack;
  SBillboardTrack<2> sizeTrack;
  SBillboardTrack<2> pivotTrack;
  SBillboardTrack<1> rotationTrack;
  SBillboardTrack<4> colorTrack;
  SBillboardTrack<1> alphaTrack;
  SBillboardTrack<4> uvTrack;
  uint32_t trackMask = 0;

 protected:
  // A copy of `other` as it stands (the texture reference is not added).
  CBillboard(const CBillboard& other, double copyLife);

  // Draws `primitives` of `type` from `vertices` with this billboard's texture and format.
  bool DrawVertices(uint32_t type, uint32_t primitives, const void* vertices) const;
  // The current colour, premultiplied on layer 6.
  uint32_t VertexColor(uint32_t argb) const;
  // Image-to-surface ratios of the texture (1 without one).
  float URatio() const;
  float VRatio() const;
  // The texture coordinates of the corners left-top, right-top, left-bottom, right-bottom.
  void CornerTexCoords(float u[4], float v[4]) const;
  // The four screen vertices of the corner offsets around (x, y), turned by the rotation.
  int WriteScreenQuad(void* out, float x, float y, float z, float rhw, float left, float top, float right,
                      float bottom, uint32_t specular) const;

 private:
  // Runs the tracks in `mask` (all when `untilLife`), keeping each result in its mask bit.
  void RunTracks(uint32_t mask, bool untilLife);
};
