#pragma once
// An arrow model flown along a two-piece arc in a given time, spinning about
// its own axis: a plain arrow lands and rests, a glowing one sheds glows and
// sparks, an impact arrow bursts on arrival.
#include <cstdint>

#include "effect/effect.h"
#include "effect/library/arrows/arrow_path.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;
class D3DObject;

namespace efEffect {

class CEffectArmTable;

enum class projectile_kind_t : int32_t { plain = 0, glowing = 1, impact = 2 };

class alignas(16) CProjectile : public CEffect {
 public:
  // A glowing arrow is made half as large again and carries a glow of its size.
  CProjectile(projectile_kind_t kind, const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end,
              float size, double flightTime);
  ~CProjectile() override;
  CProjectile(const CProjectile&) = delete;
  CProjectile& operator=(const CProjectile&) = delete;

  bool Update(double dt) override;
  bool Draw() override;

  // The flight fraction at `time`: 1 at and after the arrival, and at once for
  // a flight of no time.
  float FlightFraction(double time) const;

  projectile_kind_t kind;
  double flightTime;
  arrow_path_t path;
  float size;
  D3DObject* model = nullptr;  // one reference to "arrow01"
  float axisOffset = 3.0f;
  D3DXMATRIX worldMatrix;
  CBillboard* glow = nullptr;  // owned, glowing arrows only
  D3DXVECTOR3 lastDirection{0.0f, 1.0f, 0.0f};

 private:
  void PlayLaunchSounds() const;
  void Arrive() const;
  D3DXVECTOR3 ModelOrigin() const;
};

// Ids 19 (plain), 68 (glowing) and 73 (impact).
bool RegisterProjectileArms(CEffectArmTable& arms);

}  // namespace efEffect
