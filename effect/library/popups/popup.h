#pragma once
// The numbers, the miss label and the level-up label that pop out of a unit: one update lays
// out camera-facing billboards that carry all the motion, then the effect ends.
#include <array>
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

inline constexpr int kPopupMiss = 10;
inline constexpr int kPopupLevelUp = 11;
inline constexpr int kPopupMaxDigits = 10;

// Full size at 14/70 of the life: min(1, (t / 0.2)^2).
float EaseSquare20(double t);
// t / 0.3 below 0.3, then 1.
float EaseRise30(double t);
// Jumps to 1 at 0.15 s, drops to 0.5 at 0.3 s, bounces to 0.75 at 0.4 s and rests at 0.5 from 0.5 s.
float EasePopBounce(double t);

// The camera's right direction on the ground plane for a view direction; (1, 0, 0) when the
// camera looks straight down.
D3DXVECTOR3 PopupDigitAxis(const D3DXVECTOR3& viewDirection);

// The texture rectangle (left, top, right, bottom) of a digit in a row of "bt_number".
std::array<float, 4> PopupDigitRect(int digit, int row);

class CPopup : public CEffect {
 public:
  // The miss (10) or level-up (11) label.
  CPopup(const D3DXVECTOR3& position, int kind);
  // Digits of |number| in row `kind` (0 to 4); kinds 5 to 9 show nothing.
  CPopup(const D3DXVECTOR3& position, int32_t number, int kind, bool emphasized);

  // Spawns everything and ends.
  bool Update(double dt) override;

  D3DXVECTOR3 position;
  int64_t value = 0;
  int kind;
  std::array<int, kPopupMaxDigits> digits;
  int digit_count = 0;
  int next_digit = 0;
  int row;
  bool emphasized = false;

 private:
  void SpawnDigits(float scale);
  void SpawnLabel(float scale, float distance);
};

// Ids 700 to 708.
bool RegisterPopupArms(CEffectArmTable& arms);

}  // namespace efEffect
