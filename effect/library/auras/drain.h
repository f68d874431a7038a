#pragma once
// Drain streams: a glowing head leaves one point steeply upwards, curves round and homes in on
// another, leaving a tapering trail and falling sparks; a glow marks where it left. The
// launchers start three or six streams a tenth of a second apart.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectBeam;
struct SEffectRequest;

struct drain_colours_t {
  uint32_t trail;
  uint32_t glow;
  uint32_t spark;
};

inline constexpr drain_colours_t kDrainBlue = {0xc82828b4, 0x78283cff, 0xa05050b4};
inline constexpr drain_colours_t kDrainPurple = {0xc8b428b4, 0x78ff3cff, 0xa0b450b4};
inline constexpr drain_colours_t kDrainGreen = {0xc828b428, 0x7828ff3c, 0xa050b450};

class CDrain : public CEffect {
 public:
  // Listed on layer 16, starting `delay` seconds late; draws the launch direction (pitch, then
  // yaw) and turns it upwards.
  CDrain(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float size, const drain_colours_t& colours,
         bool coolColours, double timeScale, double delay);

  // Moves the head by one unit per sixtieth of a second; false on the frame it arrives.
  bool Update(double dt) override;

  bool arrived = false;
  double fade_time = 0.3;
  D3DXVECTOR3 position;
  D3DXVECTOR3 target;
  D3DXVECTOR3 launch_dir;
  float size;
  bool cool_colors;
  CEffectBeam* trail = nullptr;  // listed on its own; not owned
  double time_scale;
  uint32_t trail_color;
  uint32_t glow_color;
  uint32_t spark_color;

 private:
  void MakeTrail();
  void SpawnSpark();
};

void SpawnDrainStreams(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale);
void SpawnDrainStreamsPurple(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale);
void SpawnDrainStreamsDelayed(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale, double delay);
void SpawnDrainStreamsDelayedPurple(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale, double delay);
void SpawnDrainStreamsDelayedGreen(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale, double delay);
// Six fast purple streams into the request's position from beside it.
void SpawnDrainBurst(const SEffectRequest& request);

}  // namespace efEffect
