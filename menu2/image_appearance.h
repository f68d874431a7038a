#pragma once
// One textured quad taken from a rectangle of an image, and the scroll buttons built from three
// of them (normal, pressed down-right, pressed up-left).
#include <array>
#include <memory>

#include "menu2/appearance.h"
#include "platform/gfx/d3d9/unknown.h"

class D3DTexture;
class IDirect3DBaseTexture9;

namespace menu2 {

class CImageAppearance : public CAppearance {
 public:
  CImageAppearance() = default;

  void Layout() override;
  void Draw(const SAppearanceParam& p) override;

  void SetImage(const std::shared_ptr<D3DTexture>& t);
  // `source` null: the whole image. False (and no image) when `t` has no device texture.
  bool SetImage(const std::shared_ptr<D3DTexture>& t, const float* source);
  void SetOffset(float x, float y);

  std::shared_ptr<D3DTexture> texture;
  ComPtr<IDirect3DBaseTexture9> device_texture;
  uint8_t auto_source = 1;
  float source[4] = {0, 0, 0, 0};
  float u_per_pixel = 1.0f;
  float v_per_pixel = 1.0f;
  float offset[2] = {0, 0};
  SPoint3 positions[4]{};
  SAppearanceVertex vertices[4]{};
};

class CButtonAppearance : public CAppearance {
 public:
  virtual SRectF GetRect(const SAppearanceParam& p) = 0;
  virtual bool HitTest(const float point[2], const SAppearanceParam& p) = 0;
};

class CStandardButtonAppearance : public CButtonAppearance {
 public:
  // Kinds 0 up, 1 left, 2 down, 3 right; -1 leaves the images empty.
  explicit CStandardButtonAppearance(int kind);

  void Layout() override {}
  void Draw(const SAppearanceParam& p) override;
  SRectF GetRect(const SAppearanceParam& p) override;
  bool HitTest(const float point[2], const SAppearanceParam& p) override;

  int state = 0;
  std::array<CImageAppearance, 3> images;
};

}  // namespace menu2
