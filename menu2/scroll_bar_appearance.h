#pragma once
// The grid menu's scroll bar: a thumb of a body and two caps from frame image 4, vertical or
// turned by -90 degrees, with the rectangles the mouse hits.
#include <memory>

#include "menu2/appearance.h"

class D3DTexture;

namespace menu2 {

class CScrollBarAppearance : public CAppearance {
 public:
  virtual float GetScale() { return 1.0f; }
  virtual SRectF GetThumbRect(const SAppearanceParam& p) = 0;
  virtual SRectF GetTrackRect(const SAppearanceParam& p) = 0;
  virtual SRectF GetBeforeThumbRect(const SAppearanceParam& p) = 0;
  virtual SRectF GetAfterThumbRect(const SAppearanceParam& p) = 0;
  virtual bool HitThumb(const float point[2], const SAppearanceParam& p);
  virtual bool HitTrack(const float point[2], const SAppearanceParam& p);
  virtual bool HitBeforeThumb(const float point[2], const SAppearanceParam& p);
  virtual bool HitAfterThumb(const float point[2], const SAppearanceParam& p);

  int orientation = 0;
  float length = 0;
  int range_min = 0;
  int range_max = 100;
  float page = 0;
  int position = 0;
  uint8_t rotation_dirty = 1;
};

class CStandardScrollBarAppearance : public CScrollBarAppearance {
 public:
  CStandardScrollBarAppearance(float length, int orientation, const float origin[2],
                               const float margins[4]);

  void Layout() override;
  void Draw(const SAppearanceParam& p) override;
  SRectF GetThumbRect(const SAppearanceParam& p) override;
  SRectF GetTrackRect(const SAppearanceParam& p) override;
  SRectF GetBeforeThumbRect(const SAppearanceParam& p) override;
  SRectF GetAfterThumbRect(const SAppearanceParam& p) override;

  // Where the thumb starts along the track; 0 for an empty range.
  float ThumbStart() const;

  float origin[2];
  float margins[4];
  std::shared_ptr<D3DTexture> texture;
  matrix4x4_t rotation{};
  int count = 0;
  SPoint3 positions[12]{};
  SAppearanceVertex vertices[12]{};

 private:
  void EnsureRotation();
  SRectF BarRect(float y0, float y1, const SAppearanceParam& p);
};

}  // namespace menu2
