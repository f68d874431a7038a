// The flat draw of a sprite's current frame: each cell of the frame as a screen rectangle,
// straight through the texture's own draw, or as a rotated quad when the sprite or the cell
// turns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/sprite/sprite.h"
#include "platform/gfx/math/d3dx_math.h"

namespace {

// Vertices are already in screen space (XYZRHW), so the device applies no transform. The flags
// imply the field order of QuadVertex: position and rhw 16 bytes, colour 4, texture coordinates 8,
// 28 in all.
constexpr uint32_t kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct QuadVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(QuadVertex) == 28);

// Float to int for the bounds: out of range (or NaN) gives INT_MIN, as the x87 store does.
int32_t ToInt(float value) {
  // Written as a negated range test so that NaN, which fails every comparison, also lands here.
  // The upper bound is exclusive because 2^31 itself does not fit an int32_t, and casting it would
  // be undefined.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

// Source and destination factors, in that order. 2 adds the source weighted by its alpha, 3
// darkens the destination by the source colour (a source channel of 1 gives black, 0 changes
// nothing), and unlisted values get ordinary alpha blending.
std::pair<uint32_t, uint32_t> BlendFactors(int32_t blend) {
  switch (blend) {
    case 2:
      return {D3DBLEND_SRCALPHA, D3DBLEND_ONE};
    case 3:
      return {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR};
    case 4:
      return {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR};
    default:
      return {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  }
}

// Texture coordinates of a file-pixel edge, as the texture's own draw computes them.
float EdgeTexCoord(float edge, uint32_t image, uint32_t source, uint32_t size) {
  // Edges are in file pixels, while the stored image may have been resized: edge 50 of a 100-pixel
  // source held as a 64-pixel image becomes 32, which is 0.5 in a texture 64 wide.
  if (image != source && source != 0) edge = edge * image / source;
  return size != 0 ? edge / size : 0.0f;
}

// Rotates the quad about (cx, cy) by `m`, a rotation about the origin.
void RotateAbout(QuadVertex (&quad)[4], float cx, float cy, const D3DXMATRIX& m) {
  for (QuadVertex& vertex : quad) {
    const D3DXVECTOR3 in(vertex.x - cx, vertex.y - cy, 0.0f);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &in, &m);
    vertex.x = out.x + cx;
    vertex.y = out.y + cy;
  }
}

}  // namespace

// Scans the whole cell array, as the cells of a frame need not be adjacent, and draws the matches
// in array order. Without a device the state changes and turned quads are skipped, but bounds are
// still computed.
void ISprite::Draw(bool setBlend) {
  // Starts inverted so that the first cell's edges replace it through min and max; it stays
  // inverted when no cell matches the frame.
  bounds = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
  IDirect3DDevice9Ex* device = g_D3DApplication ? g_D3DApplication->device.get() : nullptr;
  const bool mirrorX = (flags & kMirrorX) != 0;
  const bool mirrorY = (flags & kMirrorY) != 0;
  const bool exact = (flags & kExactPosition) != 0;
  for (size_t i = 0; data && i < data->cells.size(); ++i) {
    const SpriteCell& cell = data->cells[i];
    if (cell.frame != frame) continue;
    // In range for loaded data: ReadCells refuses a cell whose texture index is not below the
    // file's texture count.
    D3DTexture* texture = data->textures[cell.texture];
    const int32_t textureBlend = data->blends[cell.texture];

    if (setBlend && device) {
      // Texture modes 2 and 3 win over the sprite's own mode: a texture with 3 keeps 3 whatever
      // blendMode says.
      const int32_t blend = (blendMode == kBlendFollowTexture || textureBlend == 2 ||
                             textureBlend == 3)
                                ? textureBlend
                                : blendMode;
      const auto [source, destination] = BlendFactors(blend);
      device->SetRenderState(D3DRS_SRCBLEND, source);
      device->SetRenderState(D3DRS_DESTBLEND, destination);
    }

    float src[4] = {static_cast<float>(cell.source.left), static_cast<float>(cell.source.top),
                    static_cast<float>(cell.source.right), static_cast<float>(cell.source.bottom)};
    const int32_t width = cell.source.right - cell.source.left;
    const int32_t height = cell.source.bottom - cell.source.top;
    int32_t offsetX = cell.x;
    int32_t offsetY = cell.y;
    if (mirrorX) {
      std::swap(src[0], src[2]);
      // Reflects the cell about the sprite's position: offset -10 with width 32 covers -10 to 22,
      // and mirrored gets offset -22, covering -22 to 10. The swapped source edges flip the
      // picture itself.
      offsetX = -width - offsetX;
    }
    if (mirrorY) {
      std::swap(src[1], src[3]);
      offsetY = -height - offsetY;
    }
    // Without exact placement each product and each position is truncated before adding.
    const auto place = [exact](float product, float position) {
      // A product of 10.6 and a position of 5.7 give 15 when truncated, 16.3 when exact.
      return exact ? product + position : std::trunc(product) + std::trunc(position);
    };
    const float dest[4] = {place(offsetX * scaleX, x), place(offsetY * scaleY, y),
                           place((width + offsetX) * scaleX, x),
                           place((height + offsetY) * scaleY, y)};

    uint32_t savedMipFilter = D3DTEXF_NONE;
    if (device) {
      if (textureFilter != 0) {
        device->SetSamplerState(0, D3DSAMP_MINFILTER, textureFilter);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, textureFilter);
      }
      device->GetSamplerState(0, D3DSAMP_MIPFILTER, &savedMipFilter);
      uint32_t mipFilter = D3DTEXF_NONE;
      // Mip levels are sampled only from filter value 2 (linear) up; with the setting off, or a
      // lower filter, they are ignored.
      if (velkor::graphic::mipmap_enabled() && textureFilter >= 2) {
        mipFilter = (flags & kPointMipFilter) ? D3DTEXF_POINT : D3DTEXF_LINEAR;
      }
      device->SetSamplerState(0, D3DSAMP_MIPFILTER, mipFilter);
    }

    // Global state shared with other 2D drawing: set for this cell, read below as the quad's
    // depth, and put back after the draw.
    const float savedDepth = g_Depth2D;
    g_Depth2D = (flags & kUseZ) ? z : 0.0f;
    const bool turned = rotation != 0 || cell.angle[0] != 0 || cell.angle[1] != 0 ||
                        cell.angle[2] != 0;
    if (texture && !turned) {
      texture->Draw(dest, src, colour, 0.0f);
    } else if (device && turned) {
      QuadVertex quad[4];
      // The src edges were already swapped for mirroring, so u and v run backwards here without
      // further handling.
      const float u0 = texture ? EdgeTexCoord(src[0], texture->imageWidth, texture->sourceWidth,
                                          texture->texWidth)
                               : 0.0f;
      const float u1 = texture ? EdgeTexCoord(src[2], texture->imageWidth, texture->sourceWidth,
                                          texture->texWidth)
                               : 0.0f;
      const float v0 = texture ? EdgeTexCoord(src[1], texture->imageHeight, texture->sourceHeight,
                                          texture->texHeight)
                               : 0.0f;
      const float v1 = texture ? EdgeTexCoord(src[3], texture->imageHeight, texture->sourceHeight,
                                          texture->texHeight)
                               : 0.0f;
      const float left = dest[0], top = dest[1], right = dest[2], bottom = dest[3];
      quad[0] = {left, top, g_Depth2D, 1.0f, colour, u0, v0};
      quad[1] = {right, top, g_Depth2D, 1.0f, colour, u1, v0};
      quad[2] = {left, bottom, g_Depth2D, 1.0f, colour, u0, v1};
      quad[3] = {right, bottom, g_Depth2D, 1.0f, colour, u1, v1};

      if (cell.angle[0] != 0 || cell.angle[1] != 0 || cell.angle[2] != 0) {
        const float yaw = mirrorY ? -cell.angle[1] : cell.angle[1];
        const float pitch = mirrorX ? cell.angle[0] : -cell.angle[0];
        // One mirror reverses the direction of the turn and a second restores it: an angle of 0.5
        // gives -0.5 with no mirror or both, and 0.5 with just one.
        const float roll = mirrorX == mirrorY ? -cell.angle[2] : cell.angle[2];
        D3DXMATRIX turn;
        D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
        // The cell first turns about its own centre. The sprite's rotation must follow, since it
        // swings the already turned quad about the sprite's pivot.
        RotateAbout(quad, (right - left) * 0.5f + left, (bottom - top) * 0.5f + top, turn);
      }
      if (rotation != 0) {
        float pivotY = (bottom - top) * 0.5f + top;
        // NaN means that no pivot was set, and each cell then turns about the height of its own
        // centre. Otherwise, with y 100, pivot 20 and scaleY 2, the pivot lies at 60, or at 140
        // when mirrored vertically. Horizontally it is the sprite's x in both cases.
        if (!std::isnan(pivot)) pivotY = mirrorY ? y + pivot * scaleY : y - pivot * scaleY;
        D3DXMATRIX turn;
        D3DXMatrixRotationZ(&turn, rotation);
        RotateAbout(quad, x, pivotY, turn);
      }
      // The same half-pixel shift as the texture's own draw, so that a turn by 0 would
      // change nothing.
      for (QuadVertex& vertex : quad) {
        vertex.x -= 0.5f;
        vertex.y -= 0.5f;
      }
      D3DTexture::DrawPrimitive(texture, kQuadFvf, quad, sizeof(QuadVertex));
    }
    g_Depth2D = savedDepth;

    if (device) device->SetSamplerState(0, D3DSAMP_MIPFILTER, savedMipFilter);
    // Taken from the rectangle before any turn, so rotation does not widen the bounds.
    bounds.left = std::min(bounds.left, ToInt(dest[0]));
    bounds.top = std::min(bounds.top, ToInt(dest[1]));
    bounds.right = std::max(bounds.right, ToInt(dest[2]));
    bounds.bottom = std::max(bounds.bottom, ToInt(dest[3]));
  }
  drawn = true;
}
