#pragma once
// The fortune: two light columns turning from one colour to another with sparkles falling round
// them, shown three times in turn; and the star burst, a ring flash with a sparkle and crosses
// thrown towards the viewer.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

class CEffectArmTable;

class CFortune : public CEffect {
 public:
  // Listed at once with an elapsed of 0; the launcher sets its start delay.
  CFortune(const D3DXVECTOR3& centre, uint32_t colourFrom, uint32_t colourTo, double duration, float size);

  // The columns on the first update, sparkles until 0.4 s; false once every piece has run out.
  bool Update(double dt) override;

  double duration;
  D3DXVECTOR3 centre;
  float size;
  uint32_t colourFrom;
  uint32_t colourTo;
  float mixFrom[4];
  float mixTo[4];
  bool started = false;

 private:
  void SpawnColumns();
  void SpawnSparkle();
  void Outlive(double pieceLifetime);

  double piecesEnd = 0.0;
};

// A sparkle colour channel: 255 from 1 up, 0 from 0 down, else rounded to the byte.
uint32_t SparkleChannel(float value);

// A "circle_11" flash on layer 5 over the scene, growing by EaseRoot4 to `size` in 0.7 s, full at
// once and fading from `fadeOutStart`; null when it cannot be registered.
CBillboard* SpawnRingFlare(const D3DXVECTOR3& position, uint32_t colour, float size, float fadeOutStart);

// Three fortunes 0.3 s apart (id 726).
void PlayFortune(const D3DXVECTOR3& position, float scale);
// Id 590.
void PlayStarBurst(const D3DXVECTOR3& position, float scale);

// Ids 590 and 726.
bool RegisterFortuneArms(CEffectArmTable& arms);

}  // namespace efEffect
