#pragma once
// Fires: CFire flares up at a point for half a second (a smoke column, flame blobs hopping away,
// two heat waves); CMolotov is the burning bottle, longer, with a third wave and its smoke and
// waves drawn over the scene; CMoveFire is a fire ball flying to a target with a smoke trail.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

struct SEffectRequest;

// What CFire and CMolotov share: fields, construction and the update, told apart by their look.
class CFireBase : public CEffect {
 public:
  ~CFireBase() override;

  SEffectResources held;  // holds "smoke_00" while it burns
  D3DXVECTOR3 position;
  float smoke_scale;
  float wave_size;  // 0 or less: no heat waves
  int32_t wave_count = 0;
  double flame_interval;  // 0: no flame blobs
  double flame_lifetime;
  float flame_size;
  float flame_spread;
  int32_t flame_count = 0;
  int32_t flame_max;
  uint32_t smoke_color;
  uint32_t flame_color;
  bool on_layer3;

 protected:
  struct look_t {
    bool depth;  // smoke, ground rings and tubes depth-tested
    int most_waves;
    double wave_period;
    double life;
  };

  CFireBase(const D3DXVECTOR3& position, float smokeScale, float waveSize, float flameSize, float flameSpread,
            int flameMax, uint32_t smokeColor, uint32_t flameColor, bool onLayer3, double flameInterval,
            double flameLifetime);
  bool Burn(double dt, const look_t& look);

 private:
  int PartsLayer() const { return on_layer3 ? 3 : 5; }
  void SpawnFlameBlob();
  void SpawnHeatWave(const look_t& look);
};

class CFire : public CFireBase {
 public:
  CFire(const D3DXVECTOR3& position, float smokeScale, float waveSize, float flameSize, float flameSpread,
        int flameMax, uint32_t smokeColor, uint32_t flameColor, bool onLayer3, double flameInterval,
        double flameLifetime);
  bool Update(double dt) override;
};

// The layer flag is ignored: its smoke, rings and tubes always go to layer 5.
class CMolotov : public CFireBase {
 public:
  CMolotov(const D3DXVECTOR3& position, float smokeScale, float waveSize, float flameSize, float flameSpread,
           int flameMax, uint32_t smokeColor, uint32_t flameColor, bool onLayer3, double flameInterval,
           double flameLifetime);
  bool Update(double dt) override;
};

class CMoveFire : public CEffect {
 public:
  // A travel time of 0 or less ends it at its first update, having made nothing.
  CMoveFire(const D3DXVECTOR3& from, const D3DXVECTOR3& to, uint32_t color, double travelTime, float scale);
  ~CMoveFire() override;

  bool Update(double dt) override;

  SEffectResources held;
  double travel_time;
  D3DXVECTOR3 from;
  D3DXVECTOR3 to;
  float scale;
  uint32_t color;

 private:
  void LaunchBall();
};

CBillboard* SpawnFireSmoke(const D3DXVECTOR3& position, uint32_t color, double lifetime, float scale, bool depthTest,
                           double startElapsed, float spread, int layer);
CBillboard* SpawnFireSmokeNoZ(const D3DXVECTOR3& position, uint32_t color, double lifetime, float scale,
                              double startElapsed, float spread, int layer);
// 24 glowing sparks flying out; only the colour's red, green and blue are used.
void SpawnCriticalGlow(const D3DXVECTOR3& position, uint32_t color, float size);

}  // namespace efEffect
