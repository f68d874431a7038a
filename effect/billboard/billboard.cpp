/*
 * Animates a quad and turns it into screen vertices. Update runs the tracks, which start from the
 * values in desc and write the live fields; BuildVertices then reads those fields, so it shows
 * whatever the last update left there. Draw sends one billboard to the device on its own, and
 * derived classes can replace the vertices and their format while keeping the same drawing path.
 * The constructor leaves the texture null, and the destructor releases whatever reference is held
 * by then.
 */
#include "effect/billboard/billboard.h"

#include <cmath>
#include <cstring>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/billboard_projection.h"
#include "effect/effect_block_pool.h"
#include "effect/effect_globals.h"
#include "effect/resources/billboard_view.h"
#include "vlib/math/colour.h"
#include "effect/resources/effect_texture.h"

namespace {

constexpr int kPremultipliedLayer = 6;
constexpr uint32_t kAllTracks = kTrackPosition | kTrackSize | kTrackPivot | kTrackRotation | kTrackColor |
                                kTrackAlpha | kTrackUV;

velkor::color_t ColorOf(uint32_t argb) {
  constexpr float kByte = 1.0f / 255.0f;
  return {static_cast<float>((argb >> 16) & 0xFF) * kByte, static_cast<float>((argb >> 8) & 0xFF) * kByte,
          static_cast<float>(argb & 0xFF) * kByte, static_cast<float>(argb >> 24) * kByte};
}

// The low byte of value truncated toward zero, as the conversion to an unsigned register gives it;
// NaN counts as 0.
uint32_t TruncatedByte(float value) {
  // Values beyond a byte wrap instead of saturating: 300.0 gives 44 and -1.0 gives 255. The clamp
  // below keeps the conversion to a signed 64-bit integer in range, which would otherwise be
  // undefined.
  if (!(value == value)) return 0;
  const double clamped = std::fmax(-4.0e18, std::fmin(4.0e18, static_cast<double>(value)));
  return static_cast<uint32_t>(static_cast<int64_t>(clamped)) & 0xFFu;
}

}  // namespace

// The live fields begin equal to the description, so a value whose track is left at the default
// keeps its starting state. The alpha track starts from the top byte of the colour, scaled to
// 0..1.
CBillboard::CBillboard(const SBillboardDesc& descIn, int layerIn, double lifeIn)
    : layer(layerIn),
      desc(descIn),
      life(lifeIn),
      alpha(static_cast<float>(descIn.color >> 24) / 255.0f),
      updateMask(efEffect::EffectInheritFlag ? 2u : 1u),
      position(descIn.position),
      width(descIn.width),
      height(descIn.height),
      pivotX(descIn.pivotX),
      pivotY(descIn.pivotY),
      rotation(descIn.rotation),
      color(descIn.color) {
  std::memcpy(uv, descIn.uv, sizeof uv);
}

// Duplicates live values, tracks and flags, registration bit included. Whoever makes the copy has
// to add a texture reference and correct the flags before registering it.
CBillboard::CBillboard(const CBillboard& other, double copyLife)
    : index(other.index),
      layer(other.layer),
      desc(other.desc),
      life(copyLife),
      alpha(other.alpha),
      flags(other.flags),
      updateMask(other.updateMask),
      drawMask(other.drawMask),
      elapsed(other.elapsed),
      timeScale(other.timeScale),
      texture(other.texture),
      depthTest(other.depthTest),
      position(other.position),
      width(other.width),
      height(other.height),
      pivotX(other.pivotX),
      pivotY(other.pivotY),
      rotation(other.rotation),
      color(other.color),
      positionTrack(other.positionTrack),
      sizeTrack(other.sizeTrack),
      pivotTrack(other.pivotTrack),
      rotationTrack(other.rotationTrack),
      colorTrack(other.colorTrack),
      alphaTrack(other.alphaTrack),
      uvTrack(other.uvTrack),
      trackMask(other.trackMask) {
  std::memcpy(uv, other.uv, sizeof uv);
}

CBillboard::~CBillboard() { ReleaseEffectTexture(&texture); }

void* CBillboard::operator new(std::size_t size) { return efEffect::AllocateEffectBlock(size); }
// The virtual destructor makes the size that of the object's real class, so a derived billboard's
// block is returned under the size it was allocated with.
void CBillboard::operator delete(void* block, std::size_t size) noexcept { efEffect::FreeEffectBlock(block, size); }

// Hands each selected track its live value, its start and the times. While untilLife is set, the
// tracks' answers are dropped and trackMask keeps its value; afterwards a track that answers false
// loses its bit and is not run again.
void CBillboard::RunTracks(uint32_t mask, bool untilLife) {
  const auto keep = [&](uint32_t bit, bool running) {
    if (untilLife) return;
    trackMask = running ? (trackMask | bit) : (trackMask & ~bit);
  };
  // A default track writes nothing and runs on, which leaves its value and its bit as they are:
  // most of a particle's tracks are, and it is run for thousands of particles a frame.
  if (positionTrack.IsDefault()) mask &= ~kTrackPosition;
  if (sizeTrack.IsDefault()) mask &= ~kTrackSize;
  if (pivotTrack.IsDefault()) mask &= ~kTrackPivot;
  if (rotationTrack.IsDefault()) mask &= ~kTrackRotation;
  if (uvTrack.IsDefault()) mask &= ~kTrackUV;
  if (mask & kTrackPosition) {
    // The output buffer is loaded with the live value first, so a callback that leaves a component
    // unwritten keeps it.
    float out[3] = {position.x, position.y, position.z};
    const float start[3] = {desc.position.x, desc.position.y, desc.position.z};
    keep(kTrackPosition, positionTrack.Run(out, start, elapsed, life));
    position = D3DXVECTOR3(out[0], out[1], out[2]);
  }
  // The size and pivot tracks animate a pair of fields each.
  const auto runPair = [&](uint32_t bit, const SBillboardTrack<2>& track, float& first, float& second,
                           float startFirst, float startSecond) {
    float out[2] = {first, second};
    const float start[2] = {startFirst, startSecond};
    keep(bit, track.Run(out, start, elapsed, life));
    first = out[0];
    second = out[1];
  };
  if (mask & kTrackSize) runPair(kTrackSize, sizeTrack, width, height, desc.width, desc.height);
  if (mask & kTrackPivot) runPair(kTrackPivot, pivotTrack, pivotX, pivotY, desc.pivotX, desc.pivotY);
  if (mask & kTrackRotation) keep(kTrackRotation, rotationTrack.Run(&rotation, &desc.rotation, elapsed, life));
  // Skipping a default track here also avoids unpacking the colour to floats and packing it again.
  if ((mask & kTrackColor) && !colorTrack.IsDefault()) {
    const velkor::color_t current = ColorOf(color);
    const velkor::color_t from = ColorOf(desc.color);
    float out[4] = {current.r, current.g, current.b, current.a};
    const float start[4] = {from.r, from.g, from.b, from.a};
    keep(kTrackColor, colorTrack.Run(out, start, elapsed, life));
    color = ToARGB({out[0], out[1], out[2], out[3]});
  }
  // Has to follow the colour track, since it replaces the top byte of the colour that one wrote.
  // The start is the alpha field, not desc.color. An output of 0.5 becomes 127.5 and is stored as
  // 127.
  if ((mask & kTrackAlpha) && !alphaTrack.IsDefault()) {
    float out = static_cast<float>(color >> 24) / 255.0f;
    keep(kTrackAlpha, alphaTrack.Run(&out, &alpha, elapsed, life));
    color = (color & 0x00FFFFFFu) | (TruncatedByte(out * 255.0f) << 24);
  }
  if (mask & kTrackUV) keep(kTrackUV, uvTrack.Run(uv, desc.uv, elapsed, life));
}

// Before the life has passed, every track runs and the billboard goes on whatever they answer.
// After that, the bits in trackMask decide: with none set it ends at once without a last run,
// otherwise it lasts until the final bit is cleared. A default track whose bit is set keeps it
// going indefinitely.
bool CBillboard::Update(double) {
  if (elapsed < life) {
    RunTracks(kAllTracks, true);
    return true;
  }
  if (trackMask == 0) return false;
  RunTracks(trackMask, false);
  return trackMask != 0;
}

bool CBillboard::Draw() {
  // Sized for four vertices of the larger format, so an override of BuildVertices must not write
  // more than that.
  alignas(16) unsigned char vertices[kBillboardMaxVertices * kBillboardVertexBytes];
  if (BuildVertices(vertices) == 0) return false;
  return DrawVertices(D3DPT_TRIANGLESTRIP, 2, vertices);
}

bool CBillboard::DrawVertices(uint32_t type, uint32_t primitives, const void* vertices) const {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return false;
  device->SetFVF(GetFVF());
  BindBillboardTexture(device, texture);
  device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(type), primitives, vertices, GetVertexSize());
  return true;
}

uint32_t CBillboard::VertexColor(uint32_t argb) const {
  return layer == kPremultipliedLayer ? PremultiplyARGB(argb) : argb;
}

// Texture coordinates count in units of the image, which may fill just part of its surface: an
// image 100 wide on a surface 128 wide gives 0.78125, so u = 1 lands on the image's edge.
float CBillboard::URatio() const {
  if (texture == nullptr || texture->texWidth == 0) return 1.0f;
  return static_cast<float>(texture->imageWidth) / static_cast<float>(texture->texWidth);
}

float CBillboard::VRatio() const {
  if (texture == nullptr || texture->texHeight == 0) return 1.0f;
  return static_cast<float>(texture->imageHeight) / static_cast<float>(texture->texHeight);
}

void CBillboard::CornerTexCoords(float u[4], float v[4]) const {
  const float uRatio = URatio();
  const float vRatio = VRatio();
  u[0] = u[2] = uv[0] * uRatio;
  u[1] = u[3] = uv[2] * uRatio;
  v[0] = v[1] = uv[1] * vRatio;
  v[2] = v[3] = uv[3] * vRatio;
}

// The offsets are relative to (x, y), which is therefore the point the quad turns about, wherever
// the pivot puts it. As screen y grows downward, a positive rotation turns clockwise. The order of
// the corners suits a triangle strip and must match CornerTexCoords.
int CBillboard::WriteScreenQuad(void* out, float x, float y, float z, float rhw, float left, float top, float right,
                                float bottom, uint32_t specular) const {
  const float offsets[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  float us[4], vs[4];
  CornerTexCoords(us, vs);
  const uint32_t diffuse = VertexColor(color);
  const bool rotated = rotation != 0.0f;
  const float c = rotated ? std::cos(rotation) : 1.0f;
  const float s = rotated ? std::sin(rotation) : 0.0f;
  auto* vertices = static_cast<SScreenVertex*>(out);
  for (int i = 0; i < 4; ++i) {
    float ox = offsets[i][0];
    float oy = offsets[i][1];
    if (rotated) {
      const float turned = c * ox - s * oy;
      oy = s * ox + c * oy;
      ox = turned;
    }
    vertices[i] = {x + ox, y + oy, z, rhw, diffuse, specular, us[i], vs[i]};
  }
  return 4;
}

// Multiplying by rhw shrinks the quad with distance. The pivot shifts the offsets: with pivotX 0
// they run from -sx to sx, with -1 from 0 to 2 * sx, so the position becomes the left edge.
int CBillboard::BuildVertices(void* out) {
  const SBillboardView& view = GetBillboardView();
  SProjectedPoint centre;
  if (!ProjectBillboardPoint(view, position, &centre)) return 0;
  const float sx = view.projectionScale * width * centre.rhw;
  const float sy = view.projectionScale * height * centre.rhw;
  return WriteScreenQuad(out, centre.x, centre.y, centre.z, centre.rhw, -(pivotX + 1.0f) * sx, -(pivotY + 1.0f) * sy,
                         (1.0f - pivotX) * sx, (1.0f - pivotY) * sy, BillboardFogSpecular(view, centre.w));
}

uint32_t CBillboard::GetFVF() const { return kScreenVertexFVF; }

uint32_t CBillboard::GetVertexSize() const { return sizeof(SScreenVertex); }

// Here y grows upward, unlike in the screen quad, so top is the larger value. Rotation is not
// taken into account.
void CBillboard::GetScreenRect(float out[4]) const {
  out[0] = position.x - (pivotX + 1.0f) * width;
  out[1] = position.y + (pivotY + 1.0f) * height;
  out[2] = position.x + (1.0f - pivotX) * width;
  out[3] = position.y - (1.0f - pivotY) * height;
}
