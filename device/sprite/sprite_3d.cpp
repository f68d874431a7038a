// The 3D draw of a sprite's current frame. Screen positions come from the projection of the
// sprite's position; depths and reciprocal w come from separate depth points, pushed back by
// each later cell of the frame so that cells of one frame keep their order in the depth test.
#include "device/sprite/sprite_3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/sprite/sprite.h"
#include "device/sprite/sprite_3d_light.h"
#include "device/sprite/sprite_3d_placement.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

// Vertices in this format are already in screen space, so Direct3D neither transforms nor lights
// them.
constexpr uint32_t kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// This format has no diffuse colour. A lit cell takes its colour from the material that
// SetSpriteMaterial sets.
constexpr uint32_t kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
// This is the same bit as ISprite::kExactPosition, which belongs to the flat draw. In the 3D draw
// it also makes the sprite upright, even without kUpright3D.
constexpr uint32_t kFloorDepth = 0x40000;  // upright, the lower part at the floor's depth
constexpr float kPi = 3.14159265358979f;

// The field order is the one kScreenFvf prescribes: position with rhw, then diffuse colour, then
// texture coordinates.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
// Seven four-byte fields. The size is also the stride given to DrawPrimitiveUP, so padding would
// shift every vertex after the first.
static_assert(sizeof(ScreenVertex) == 28);

// Position, normal and texture coordinates, in the order kLitFvf prescribes.
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(LitVertex) == 32);

// Texture coordinates of a file-pixel edge, as the texture's own draw computes them.
float TexCoord(float edge, uint32_t image, uint32_t source, uint32_t size) {
  // Cell edges are in pixels of the source image, so they are rescaled when the loaded image has
  // another size. With source 100, image 64 and a texture 64 wide, edge 50 becomes 32 and then
  // 0.5. The product is taken in floating point before the division, so no fraction is lost.
  if (image != source && source != 0) edge = edge * image / source;
  return size != 0 ? edge / size : 0.0f;
}

// inRange is judged on the depth as projected. The upright path clamps depth later without
// updating it.
struct DepthPoint {
  float depth = 0;
  float rhw = 0;
  bool inRange = false;
};

// Only the depth and the reciprocal w of a depth point's projection are used.
DepthPoint ProjectDepthPoint(const D3DApplication& app, const D3DXVECTOR3& point, int k,
                             float depthFactor) {
  // k is the cell's index within the frame, so each later cell moves 1.75 further along negative
  // z, while a higher point moves along positive z. With y = 10, k = 2 and a depthFactor of 1 the
  // shift is 1.5 - 3.5 = -2. A depthFactor of 0 turns the shift off.
  const D3DXVECTOR3 pushed(point.x, point.y,
                           point.z + (point.y * 0.15f - static_cast<float>(k) * 1.75f) *
                                         depthFactor);
  const SpriteProjection projected = ProjectSpritePoint(app, pushed);
  return {projected.depth, 1.0f / projected.w, InSpriteDepthRange(app, projected.depth)};
}

// Moves (x, y) about (cx, cy) by `m`, a transform about the origin; z is dropped.
void TransformAbout(float& x, float& y, float cx, float cy, const D3DXMATRIX& m) {
  const D3DXVECTOR3 in(x - cx, y - cy, 0.0f);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &in, &m);
  x = out.x + cx;
  y = out.y + cy;
}

// The device state the draw changes, put back when it ends.
class SavedDrawState {
 public:
  // Must be built before SetSpriteMaterial runs, or the material read here would already be the
  // sprite's own.
  SavedDrawState(IDirect3DDevice9Ex* device, const ISprite& sprite) : device_(device) {
    if (sprite.flags & ISprite::kLit3D) {
      // lit_ also records that the read succeeded, so the destructor never writes back a material
      // it did not get.
      lit_ = SUCCEEDED(device_->GetMaterial(&material_));
    }
    if (sprite.textureFilter != 0) {
      device_->SetSamplerState(0, D3DSAMP_MINFILTER, sprite.textureFilter);
      device_->SetSamplerState(0, D3DSAMP_MAGFILTER, sprite.textureFilter);
    }
    device_->GetSamplerState(0, D3DSAMP_MIPFILTER, &mipFilter_);
    uint32_t minFilter = D3DTEXF_NONE;
    // Read after the sprite's own filter has been applied, so the mip choice below follows the
    // filter that is really in force.
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &minFilter);
    uint32_t mipFilter = D3DTEXF_NONE;
    // 2 is D3DTEXF_LINEAR. With point or no minification filtering, mipmaps stay off whatever the
    // sprite's flags say.
    if (velkor::graphic::mipmap_enabled() && minFilter >= 2) {
      mipFilter = (sprite.flags & ISprite::kPointMipFilter) ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    }
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, mipFilter);
    device_->GetRenderState(D3DRS_CULLMODE, &cullMode_);
    // A cell's own angles or a negative scale can reverse the winding of its corners, and culling
    // would then drop the cell.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  ~SavedDrawState() {
    device_->SetRenderState(D3DRS_CULLMODE, cullMode_);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, mipFilter_);
    if (lit_) device_->SetMaterial(&material_);
  }
  SavedDrawState(const SavedDrawState&) = delete;
  SavedDrawState& operator=(const SavedDrawState&) = delete;

 private:
  IDirect3DDevice9Ex* device_;
  D3DMATERIAL9 material_{};
  bool lit_ = false;
  uint32_t mipFilter_ = D3DTEXF_NONE;
  uint32_t cullMode_ = D3DCULL_CCW;
};

// What lit vertices need: the transforms to take screen points back into the world, and the
// normal of the scene's lights.
struct Lighting {
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX projection, view, world;
  D3DXVECTOR3 normal{0, 0, 0};
};

void SetSpriteMaterial(IDirect3DDevice9Ex* device, const ISprite& sprite) {
  // Brightness scales red, green and blue but not alpha. Colour 0x80FF0000 at brightness 0.5 gives
  // a red of 0.5 and an alpha of 128 / 255, about 0.5. Ambient gets the same values, so ambient
  // light is tinted like diffuse light.
  const float scale = sprite.brightness / 255.0f;
  D3DMATERIAL9 material{};
  material.Diffuse.r = static_cast<float>((sprite.colour >> 16) & 0xFF) * scale;
  material.Diffuse.g = static_cast<float>((sprite.colour >> 8) & 0xFF) * scale;
  material.Diffuse.b = static_cast<float>(sprite.colour & 0xFF) * scale;
  material.Diffuse.a = static_cast<float>(sprite.colour >> 24) / 255.0f;
  material.Ambient = material.Diffuse;
  device->SetMaterial(&material);
}

Lighting ReadLighting(IDirect3DDevice9Ex* device, const D3DApplication& app,
                      const D3DXVECTOR3& position) {
  Lighting lighting;
  device->GetViewport(&lighting.viewport);
  device->GetTransform(D3DTS_PROJECTION, &lighting.projection);
  device->GetTransform(D3DTS_VIEW, &lighting.view);
  // The world transform is read as well because the device applies it again to the lit vertices.
  // Unprojecting through the same three matrices and viewport brings them back to the same screen
  // points.
  device->GetTransform(D3DTS_WORLD, &lighting.world);
  lighting.normal = SpriteLightNormal(device, position, app.eye);
  return lighting;
}

// The screen vertices of one cell, in triangle-strip order.
struct CellStrip {
  ScreenVertex vertices[6];
  int count = 0;
};

void Submit(IDirect3DDevice9Ex* device, D3DTexture* texture, const CellStrip& strip,
            const Lighting* lighting, float positionDepth) {
  // A null texture unbinds the stage. A failure is only logged and the cell is still submitted.
  const HRESULT hr = device->SetTexture(0, texture ? texture->texture.get() : nullptr);
  if (FAILED(hr)) LogPrintf("%s: %s", "D3D_SetTexture", GetErrorText(static_cast<uint32_t>(hr)));
  // A strip of n vertices holds n - 2 triangles: 2 for a plain cell, 4 for an upright one split at
  // the ground.
  const uint32_t triangles = static_cast<uint32_t>(strip.count - 2);
  if (!lighting) {
    device->SetFVF(kScreenFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, strip.vertices, sizeof(ScreenVertex));
    return;
  }
  LitVertex lit[6];
  for (int i = 0; i < strip.count; ++i) {
    const ScreenVertex& in = strip.vertices[i];
    // Every vertex of a lit cell is unprojected at the depth of the sprite's position. The depths
    // and rhw held in the strip are used only by the unlit path above.
    const D3DXVECTOR3 screen(in.x, in.y, positionDepth);
    D3DXVECTOR3 world(0, 0, 0);
    D3DXVec3Unproject(&world, &screen, &lighting->viewport, &lighting->projection,
                      &lighting->view, &lighting->world);
    lit[i] = {world.x, world.y, world.z, lighting->normal.x, lighting->normal.y,
              lighting->normal.z, in.u, in.v};
  }
  device->SetFVF(kLitFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, lit, sizeof(LitVertex));
}

// The depth of the floor under a screen point: the line from the point's world position to
// the eye meets the horizontal plane through the sprite's position. False when it cannot.
bool FloorDepth(const D3DApplication& app, const ScreenVertex& vertex, float floorY,
                float* depth) {
  const D3DXVECTOR3 screen(vertex.x, vertex.y, vertex.z);
  D3DXVECTOR3 world;
  D3DXVec3TransformCoord(&world, &screen, &app.screenToWorld);
  const float rise = app.eye.y - world.y;
  // Eye and point are at the same height, so the line between them runs parallel to the floor and
  // the division below has no answer.
  if (rise == 0.0f) return false;
  // s is 0 at the point and 1 at the eye. With the eye at height 10, the point at -2 and the floor
  // at 0, s = 2 / 12, a sixth of the way to the eye.
  const float s = (floorY - world.y) / rise;
  const D3DXVECTOR3 onFloor = world + (D3DXVECTOR3(app.eye) - world) * s;
  *depth = ProjectSpritePoint(app, onFloor).depth;
  return std::isfinite(*depth);
}

}  // namespace

// Walks the cells in file order. Each one of the current frame that belongs to the pass gets a
// screen quad from PlaceSpriteCell, depths from ProjectDepthPoint, its own and the sprite's
// turning, and then goes to Submit as one strip.
void DrawSprite3D(ISprite& sprite, int pass) {
  const D3DApplication* app = g_D3DApplication;
  IDirect3DDevice9Ex* device = app ? app->device.get() : nullptr;
  if (!device || !sprite.data) {
    // The mark is set even when nothing can be drawn, so the sprite counts as handled for this
    // frame.
    sprite.drawn = true;
    return;
  }
  const uint32_t flags = sprite.flags;
  const bool mirrorX = (flags & ISprite::kMirrorX) != 0;
  const bool mirrorY = (flags & ISprite::kMirrorY) != 0;
  const bool upright = (flags & (ISprite::kUpright3D | kFloorDepth)) != 0;
  const bool cullByDepth = (flags & ISprite::kNoDepthRangeCull3D) == 0;
  const bool lit = (flags & ISprite::kLit3D) != 0;

  const D3DXVECTOR3 position(sprite.x + sprite.scriptX, sprite.y + sprite.scriptY,
                             sprite.z + sprite.scriptZ);
  // The pull affects only the depth points. The quad's place and size on the screen come from the
  // unpulled position, so a pull changes sorting without moving or enlarging the picture.
  const D3DXVECTOR3 pulled = position - D3DXVECTOR3(app->lookDir) * sprite.cameraPull;

  SavedDrawState saved(device, sprite);
  Lighting lighting;
  if (lit) {
    SetSpriteMaterial(device, sprite);
    lighting = ReadLighting(device, *app, position);
  }

  // The pivot is worked out at the first cell that needs it and kept for the rest of the call, so
  // the cells turn together as one picture.
  bool pivotKnown = false;
  float pivotY = 0.0f;
  int k = -1;
  for (const SpriteCell& cell : sprite.data->cells) {
    if (cell.frame != sprite.frame) continue;
    // Counted before the pass test, so a cell has the same k, and with it the same depth shift, in
    // whichever pass it is drawn.
    ++k;
    const int32_t textureBlend = sprite.data->blends[cell.texture];
    const bool inPass = pass == ISprite::kBlendFollowTexture
                            ? textureBlend < ISprite::kBlendFollowTexture
                            : EffectiveSpriteBlend(sprite, textureBlend) == pass;
    if (!inPass) continue;

    const SpriteProjection projected = ProjectSpritePoint(*app, position);
    // This tests the sprite's position itself. The flat path below also tests the cell's upper and
    // lower edges.
    if (cullByDepth && !InSpriteDepthRange(*app, projected.depth)) continue;
    SpriteCellQuad quad;
    if (!PlaceSpriteCell(sprite, cell, *app, projected, &quad)) continue;

    D3DTexture* texture = sprite.data->textures[cell.texture];
    float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    if (texture) {
      u0 = TexCoord(static_cast<float>(cell.source.left), texture->imageWidth,
                    texture->sourceWidth, texture->texWidth);
      u1 = TexCoord(static_cast<float>(cell.source.right), texture->imageWidth,
                    texture->sourceWidth, texture->texWidth);
      v0 = TexCoord(static_cast<float>(cell.source.top), texture->imageHeight,
                    texture->sourceHeight, texture->texHeight);
      v1 = TexCoord(static_cast<float>(cell.source.bottom), texture->imageHeight,
                    texture->sourceHeight, texture->texHeight);
    }
    // PlaceSpriteCell has already mirrored the anchor, which moves the quad. Swapping the
    // coordinates mirrors the picture inside it, and both are needed for a true reflection.
    if (mirrorX) std::swap(u0, u1);
    if (mirrorY) std::swap(v0, v1);

    // Depth points in the world, about the position pulled toward the camera.
    const float width = static_cast<float>(cell.source.right - cell.source.left);
    const float height = static_cast<float>(cell.source.bottom - cell.source.top);
    const float worldWidth = width / sprite.pixelsPerUnit * sprite.scaleX;
    const float worldHeight = height / sprite.pixelsPerUnit * sprite.scaleY;
    // World y grows upwards and screen y downwards, hence the subtraction. A cell 128 pixels high
    // at 64 pixels per unit and scale 1 is 2 units high; with an anchor ay of 0.5 its top is 2
    // units above the position and its bottom is level with it.
    const float topY = pulled.y - (-quad.ay - 0.5f) * worldHeight;
    const float bottomY = pulled.y - (0.5f - quad.ay) * worldHeight;
    const float cellScaleX = cell.scale[0];
    const float cellScaleY = cell.scale[1];
    const bool cellScaled = cellScaleX != 1.0f || cellScaleY != 1.0f;

    DepthPoint upper, lower, middle, lying;
    float split = 1.0f;
    if (!upright) {
      upper = ProjectDepthPoint(*app, D3DXVECTOR3(pulled.x, topY, pulled.z), k, sprite.depthFactor);
      lower = ProjectDepthPoint(*app, D3DXVECTOR3(pulled.x, bottomY, pulled.z), k,
                                sprite.depthFactor);
      // One edge outside the range drops the whole cell, since its quad would be partly clipped.
      if (cullByDepth && (!upper.inRange || !lower.inRange)) continue;
    } else {
      // Three depth points: the cell's top, the sprite's position, and a point on the ground for
      // the part below the position. That last one reaches along negative z by pi times the depth
      // of that part when the camera is level, by half as much when lookDir.y is -0.5, and not at
      // all when it looks straight down.
      D3DXVECTOR3 points[3] = {
          {pulled.x, topY, pulled.z},
          {pulled.x, pulled.y, pulled.z},
          {pulled.x, pulled.y,
           pulled.z - (1.0f - std::fabs(app->lookDir.y)) * kPi * (pulled.y - bottomY)}};
      if (cellScaled) {
        const float cx = pulled.x - quad.ax * worldWidth;
        const float cy = pulled.y - quad.ay * worldHeight;
        for (D3DXVECTOR3& point : points) {
          point.x = cx + (point.x - cx) * cellScaleX;
          point.y = cy + (point.y - cy) * cellScaleY;
        }
      }
      upper = ProjectDepthPoint(*app, points[0], k, sprite.depthFactor);
      middle = ProjectDepthPoint(*app, points[1], k, sprite.depthFactor);
      lying = ProjectDepthPoint(*app, points[2], k, sprite.depthFactor);
      // The lying point of a sprite near a level camera falls behind it; the cell is drawn
      // anyway, its depths held inside the range so that no part of it is clipped away.
      for (DepthPoint* point : {&upper, &middle, &lying}) {
        point->depth = std::clamp(point->depth, app->viewport.MinZ, app->viewport.MaxZ);
      }
      // The share of the cell's height that lies above the position. With the top at 3, the
      // position at 0 and the bottom at -1 it is -3 / -4 = 0.75.
      split = (pulled.y - topY) / (bottomY - topY);
    }

    // Corners: top-left, top-right, bottom-left, bottom-right.
    float cx[4] = {quad.left, quad.right, quad.left, quad.right};
    float cy[4] = {quad.top, quad.top, quad.bottom, quad.bottom};
    bool moved = false;
    const bool angled = cell.angle[0] != 0 || cell.angle[1] != 0 || cell.angle[2] != 0;
    if (angled || cellScaled) {
      const float centreX = (quad.left + quad.right) / 2.0f;
      const float centreY = (quad.top + quad.bottom) / 2.0f;
      // A mirrored picture must turn the other way. Mirroring in y reverses yaw and mirroring in x
      // reverses pitch; roll is reversed by either one alone, and two mirrorings cancel out.
      const float yaw = mirrorY ? -cell.angle[1] : cell.angle[1];
      const float pitch = mirrorX ? cell.angle[0] : -cell.angle[0];
      const float roll = mirrorX == mirrorY ? -cell.angle[2] : cell.angle[2];
      D3DXMATRIX scaling, turn, both;
      D3DXMatrixScaling(&scaling, cellScaleX, cellScaleY, 1.0f);
      D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
      // D3DX multiplies row vectors, so the left matrix acts first. The cell is scaled along its
      // own axes before it is turned; the other order would skew it.
      D3DXMatrixMultiply(&both, &scaling, &turn);
      for (int i = 0; i < 4; ++i) TransformAbout(cx[i], cy[i], centreX, centreY, both);
      moved = true;
    }
    if (sprite.rotation != 0) {
      if (!pivotKnown) {
        pivotY = (quad.top + quad.bottom) / 2.0f;
        if (!std::isnan(sprite.pivot)) {
          // The pivot is in file pixels above the position. A pivot of 32 at scaleY 1 and a quad
          // scale of 2 puts it 64 screen pixels above the projected position, or below it when
          // mirrored in y.
          const float offset = sprite.pivot * sprite.scaleY * quad.scale;
          pivotY = mirrorY ? projected.y + offset : projected.y - offset;
        }
        pivotKnown = true;
      }
      D3DXMATRIX turn;
      D3DXMatrixRotationZ(&turn, sprite.rotation);
      // The sprite's rotation comes after the cell's own transform, so a turned cell swings round
      // the pivot together with the others.
      for (int i = 0; i < 4; ++i) TransformAbout(cx[i], cy[i], projected.x, pivotY, turn);
      moved = true;
    }

    const uint32_t colour = sprite.colour;
    CellStrip strip;
    // The six-vertex strip is built from the unmoved edges of the quad, so a cell whose corners
    // have moved must take this path. So must one that has nothing below the position. The negated
    // test also catches a NaN split, which a cell of zero world height gives.
    if (!upright || moved || !(split < 1.0f)) {
      const float bottomDepth = upright ? middle.depth : lower.depth;
      // All vertices share one rhw although their depths differ. Texture coordinates are then
      // interpolated evenly across the screen, and the picture is not bent by perspective.
      const float rhw = upper.rhw;
      strip.vertices[0] = {cx[0], cy[0], upper.depth, rhw, colour, u0, v0};
      strip.vertices[1] = {cx[1], cy[1], upper.depth, rhw, colour, u1, v0};
      strip.vertices[2] = {cx[2], cy[2], bottomDepth, rhw, colour, u0, v1};
      strip.vertices[3] = {cx[3], cy[3], bottomDepth, rhw, colour, u1, v1};
      strip.count = 4;
    } else {
      const float rhw = middle.rhw;
      // projected.y lies at this same share of the quad's height, so the texture runs on unbroken
      // across the seam. It also holds when v0 and v1 have been swapped.
      const float splitV = v0 + (v1 - v0) * split;
      strip.vertices[0] = {quad.left, quad.top, upper.depth, rhw, colour, u0, v0};
      strip.vertices[1] = {quad.right, quad.top, upper.depth, rhw, colour, u1, v0};
      strip.vertices[2] = {quad.left, projected.y, middle.depth, rhw, colour, u0, splitV};
      strip.vertices[3] = {quad.right, projected.y, middle.depth, rhw, colour, u1, splitV};
      strip.vertices[4] = {quad.left, quad.bottom, lying.depth, rhw, colour, u0, v1};
      strip.vertices[5] = {quad.right, quad.bottom, lying.depth, rhw, colour, u1, v1};
      strip.count = 6;
      // From an eye level with or below the sprite's position the floor is not seen from above, so
      // the lying depth is kept.
      if ((flags & kFloorDepth) && app->hasScreenToWorld && position.y < app->eye.y) {
        float nearest = lying.depth;
        bool found = false;
        for (int i = 4; i < 6; ++i) {
          float depth = 0;
          if (FloorDepth(*app, strip.vertices[i], position.y, &depth)) {
            // Takes the nearer of the two bottom corners. A corner without a floor point is left
            // out, and if both fail the lying depth stays.
            nearest = found ? std::min(nearest, depth) : depth;
            found = true;
          }
        }
        // The floor depth may only bring the lower edge nearer. Both corners get the same value,
        // so the edge keeps one depth along its length.
        if (found && nearest < lying.depth) {
          strip.vertices[4].z = nearest;
          strip.vertices[5].z = nearest;
        }
      }
    }

    // An alpha of 0 needs no draw call. The drawn mark below is still set.
    if ((colour >> 24) == 0) continue;
    Submit(device, texture, strip, lit ? &lighting : nullptr, projected.depth);
  }
  sprite.drawn = true;
}

void ISprite::Draw3D(int pass) { DrawSprite3D(*this, pass); }

float ISprite::GetScreenRects3D(int pass, std::vector<SpriteScreenRect>& rects) const {
  return GetSpriteScreenRects3D(*this, pass, rects);
}
