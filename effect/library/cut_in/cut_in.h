#pragma once
// The large picture that flashes over the battle when a special skill is used: one or two
// pictures centred on the screen with a fading after-image trail, drawn in the late pass.
// Picture 10 flies through on a built-in motion script over two scrolling speed-line bands and
// ends by itself; every other cut-in stands still until the effect list is cleared.
#include <array>
#include <memory>
#include <vector>

#include "effect/effect.h"
#include "effect/effect_block_allocator.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/math/ease_functions.h"

class C2DPlane;
class D3DTexture;

namespace efEffect {

class CEffectArmTable;

class CCutIn : public CEffect {
 public:
  static constexpr int kTrailSlots = 16;
  static constexpr int kFlyThroughPicture = 10;

  // `second_picture` 0 asks for none. `size` scales a still picture (1 = 1024 design pixels
  // high); the fly-through ignores it.
  CCutIn(int picture, int variant, int second_picture, float alpha, const D3DXVECTOR3& position,
         const D3DXVECTOR2& size, bool mirrored, bool announce);
  ~CCutIn() override;

  // Ends once the fly-through's script has run out; a still cut-in never ends by itself.
  bool Update(double dt) override;
  bool Draw() override;

  float screen_scale;
  D3DXVECTOR2 first_offset{0.0f, 0.0f};  // design pixels
  D3DXVECTOR2 second_offset{0.0f, 0.0f};
  float alpha;
  bool mirrored;
  D3DTexture* first_picture = nullptr;   // one reference each
  D3DTexture* second_picture = nullptr;
  std::array<std::unique_ptr<C2DPlane>, 2> band_planes;
  double trail_interval = 0.06666666766;  // about 1/15 s
  int trail_length = 10;
  // Screen pixels from the screen centre, y downwards; slot 0 is the newest.
  std::array<D3DXVECTOR3, kTrailSlots> first_trail_pos{};
  std::array<D3DXVECTOR3, kTrailSlots> second_trail_pos{};
  std::array<D3DXVECTOR2, kTrailSlots> first_trail_size{};
  std::array<D3DXVECTOR2, kTrailSlots> second_trail_size{};
  float flash = 0.0f;
  float plane_depth = 5.0f;
  // The motion script: segment i runs from key i to key i + 1; a null easing holds key i.
  template <class T>
  using key_list_t = std::vector<T, effect_block_allocator_t<T>>;
  key_list_t<double> key_times;
  key_list_t<EaseFn> key_easings;
  key_list_t<D3DXVECTOR3> key_first_pos;
  key_list_t<D3DXVECTOR3> key_second_pos;
  key_list_t<float> key_flash;

 private:
  void BuildFlyThrough(D3DXVECTOR3 a, D3DXVECTOR3 b);
  void MakeBandPlanes(const D3DXVECTOR2& centre, float diagonal, float rotation);
  // False once the script has run past its final hold.
  bool RunMotionScript();
  void AdvanceBandPlanes(double dt);
  void ShiftTrail(double dt);
  void DrawBandPlanes(float depth);
  void DrawPicture(D3DTexture* picture, const std::array<D3DXVECTOR3, kTrailSlots>& positions,
                   const std::array<D3DXVECTOR2, kTrailSlots>& sizes, const D3DXVECTOR2& offset,
                   const platform::win::RECT& source, float aspect);
};

// Starts a still cut-in in the attached group: the flag is set around its construction and then
// cleared.
void StartCutIn(int picture, int variant, float size, int facing, bool announce);

// Ids 406, 557 to 559, 603 and 670.
bool RegisterCutInArms(CEffectArmTable& arms);

}  // namespace efEffect
