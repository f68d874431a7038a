/*
 * Draws a rectangle cut from a texture as a flat quad, and builds a four-kind button out of three
 * such images. Choosing an image fixes the source rectangle and the texture step per image pixel;
 * Layout turns these and the offset into corner positions and texture coordinates, which Draw then
 * transforms and fades by the caller's parameters. Changes to image or offset set the dirty flag.
 * The button's images share one source and differ in offset, and its state picks which one is
 * rendered.
 */
#include "menu2/image_appearance.h"

#include <algorithm>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_device.h"
#include "menu2/frame_images.h"

namespace menu2 {
namespace {

constexpr float kSmallestNormal = 1.17549435e-38f;

// Gives the texture coordinate step for one image pixel. With 200 loaded texels in a 256 wide
// texture and an image width of 100, it is 200 / 256 / 100 = 0.0078125. Zero sizes give 1, and the
// lower bound keeps the step above zero.
float PixelStep(uint32_t loaded, uint32_t texture, uint32_t image) {
  if (texture == 0 || image == 0) return 1.0f;
  const float step = (static_cast<float>(loaded) / static_cast<float>(texture)) /
                     static_cast<float>(image);
  return std::max(step, kSmallestNormal);
}

}  // namespace

void CImageAppearance::SetImage(const std::shared_ptr<D3DTexture>& t) {
  dirty = 1;
  // An explicit source rectangle survives a change of texture. It is copied first because the
  // other overload writes to source.
  float current[4] = {source[0], source[1], source[2], source[3]};
  if (!SetImage(t, auto_source ? nullptr : current)) {
    device_texture.reset();
    texture.reset();
  }
}

bool CImageAppearance::SetImage(const std::shared_ptr<D3DTexture>& t, const float* src) {
  if (t && t->texture) {
    device_texture = ComPtr<IDirect3DBaseTexture9>::Share(t->texture.get());
    texture = t;
    u_per_pixel = PixelStep(t->sourceWidth, t->texWidth, t->imageWidth);
    v_per_pixel = PixelStep(t->sourceHeight, t->texHeight, t->imageHeight);
    dirty = 1;
    if (src != nullptr) {
      auto_source = 0;
      std::copy(src, src + 4, source);
    } else {
      auto_source = 1;
      source[0] = source[1] = 0;
      source[2] = static_cast<float>(t->imageWidth);
      source[3] = static_cast<float>(t->imageHeight);
    }
    return true;
  }
  // On failure the source is emptied, but the old texture references stay; the one-argument
  // overload releases them itself.
  auto_source = 1;
  std::fill(source, source + 4, 0.0f);
  u_per_pixel = v_per_pixel = 1.0f;
  return false;
}

void CImageAppearance::SetOffset(float x, float y) {
  if (offset[0] != x || offset[1] != y) dirty = 1;
  offset[0] = x;
  offset[1] = y;
}

void CImageAppearance::Layout() {
  if (!device_texture) return;
  const float x0 = static_cast<float>(TruncateHalfUp(offset[0]));
  const float y0 = static_cast<float>(TruncateHalfUp(offset[1]));
  // Edges are brought to whole pixels and moved back by half a pixel, which lines texels up with
  // pixels in Direct3D 9. Offset 10 and source width 32 give edges at 9.5 and 41.5.
  const float x1 = static_cast<float>(TruncateHalfUp(x0 + (source[2] - source[0]))) - 0.5f;
  const float y1 = static_cast<float>(TruncateHalfUp(y0 + (source[3] - source[1]))) - 0.5f;
  positions[0] = {x0 - 0.5f, y0 - 0.5f, 0};
  positions[1] = {x1, y0 - 0.5f, 0};
  positions[2] = {x1, y1, 0};
  positions[3] = {x0 - 0.5f, y1, 0};
  const float u0 = u_per_pixel * source[0], u1 = u_per_pixel * source[2];
  const float v0 = v_per_pixel * source[1], v1 = v_per_pixel * source[3];
  const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  for (int i = 0; i < 4; ++i) {
    // Positions stay zero here, since Draw writes the transformed ones on each call.
    vertices[i] = {0, 0, 0, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
  }
}

void CImageAppearance::Draw(const SAppearanceParam& param) {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  // Written as a negated comparison so that a NaN alpha is rejected too.
  if (device == nullptr || !device_texture || !(param.alpha > 0.0f)) return;
  SAppearanceParam p = param;
  device->SetFVF(kAppearanceFvf);
  device->SetTexture(0, device_texture.get());
  TransformPoints(GetMatrix(p), positions, vertices, sizeof(SAppearanceVertex), 4);
  FillVertexAlpha(p, &vertices[0].colour, 4);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(SAppearanceVertex));
}

CStandardButtonAppearance::CStandardButtonAppearance(int kind) {
  if (kind < 0 || kind > 3) return;
  const std::shared_ptr<D3DTexture> image = GetFrameImage(kind == 0 || kind == 2 ? 4 : 5);
  if (!image) return;
  const float W = static_cast<float>(image->imageWidth);
  const float H = static_cast<float>(image->imageHeight);
  const float hw = W / 2, hh = H / 2;
  // Kinds 0 and 2 take a lower quarter of their image, kinds 1 and 3 a full-height half, each one
  // pixel inside its edges. For a 64 by 64 image, kind 0 is 33 to 63 both ways, so 30 by 30.
  const float sources[4][4] = {{1 + hw, 1 + hh, W - 1, H - 1},
                               {1, 1, hw - 1, H - 1},
                               {1, 1 + hh, hw - 1, H - 1},
                               {1 + hw, 1, W - 1, H - 1}};
  const float* src = sources[kind];
  for (CImageAppearance& i : images) {
    if (!i.SetImage(image, src)) return;
  }
  const float w = src[2] - src[0], h = src[3] - src[1];
  // State 0 is centred on the origin, and the other two are shifted from there. At width 30 the
  // left offsets are -15, -14 and -16.
  images[0].SetOffset(-w / 2, -h / 2);
  images[1].SetOffset(-w / 2 + 1, -h / 2 + 2);
  images[2].SetOffset(-w / 2 - 1, -h / 2 - 2);
}

void CStandardButtonAppearance::Draw(const SAppearanceParam& p) {
  if (state < 0 || state > 2) return;
  images[state].Render(p);
}

// Measured from the first image whatever the state, so the hit area does not shift with the
// picture.
SRectF CStandardButtonAppearance::GetRect(const SAppearanceParam& param) {
  SAppearanceParam p = param;
  const float size[2] = {images[0].source[2] - images[0].source[0],
                         images[0].source[3] - images[0].source[1]};
  return TransformRect(images[0].offset, size, p);
}

bool CStandardButtonAppearance::HitTest(const float point[2], const SAppearanceParam& p) {
  const SRectF r = GetRect(p);
  // Left and top edges belong to the button, right and bottom do not, so buttons that touch never
  // both claim a point.
  return r.left <= point[0] && point[0] < r.right && r.top <= point[1] && point[1] < r.bottom;
}

}  // namespace menu2
