/*
 * Scatters thirty tall quads over a horizontal disc around the position and registers each with
 * its layer's manager. A mote starts from its description at a random spot; its tracks then carry
 * it upwards, triple its size and turn its colour to the caller's. The start delays spread the
 * motes out, so the last begins 0.29 s after the first.
 */
#include "effect/library/spawners/ball_particles.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kMoteCount = 30;
constexpr double kMoteLifetime = 0.69999999999999996;
constexpr double kMoteInterval = 0.01;

}  // namespace

void SpawnBallParticles(const D3DXVECTOR3& position, uint32_t colour, float size, int layer, double delay) {
  // The motes start at 60 % of the colour's alpha and end at the colour itself.
  const auto startAlpha = static_cast<uint8_t>(static_cast<double>(colour >> 24) * 0.6);
  const uint32_t startColour = WithAlpha(colour, startAlpha);
  const float_color_t end = UnpackColor(colour);
  for (int i = 0; i < kMoteCount; ++i) {
    const float a = DrawBelowOne() * kFullTurn;
    // A radius uniform in u, not in area, crowds the motes towards the centre.
    const float r = DrawAmount() * size;
    const D3DXVECTOR3 at(position.x + std::cos(a) * r, position.y, position.z + std::sin(a) * r);
    const float m = (DrawAmount() * 0.2f + 0.2f) * size;
    CBillboard* mote = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(at, m, 2.0f * m, startColour, 0.0f), layer, kMoteLifetime),
        "ball_02");
    if (mote == nullptr) continue;
    // The rise is 6 to 7.5 times the size; the track takes an end point, not an offset, hence at.y
    // + rise.
    const float rise = 3.0f * (2.0f + 0.5f * DrawAmount()) * size;
    mote->positionTrack = {MotionLerp3, EaseSquare, {at.x, at.y + rise, at.z}, {}};
    mote->sizeTrack = {MotionLerp2, EaseLinear, {3.0f * m, 6.0f * m}, {}};
    mote->colorTrack = {MotionLerp4, EaseLinear, {end[0], end[1], end[2], end[3]}, {}};
    mote->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.7f}};
    mote->depthTest = true;
    mote->elapsed = -(kMoteInterval * i) - delay;
  }
}

}  // namespace efEffect
