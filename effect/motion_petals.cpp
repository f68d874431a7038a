// The petal motions: paths through a middle point with a sideways wobble, and swings. The
// phases are worked out in float from the float normalised time, so that a time just below a
// boundary in double never reaches the next phase's power with a negative base.
#include <cmath>
#include <cstdint>

#include "effect/motion.h"
#include "effect/motion_steps.h"

namespace efEffect {
namespace {

// out.x moves by 0.3 sin((phase / 100 + a) 4), a being a time in seconds.
void Wobble(float* out, EaseFunc phase, double a) {
  const double hundredths = PhaseOfEase(phase);
  out[0] += static_cast<float>(0.3 * std::sin((hundredths / 100.0 + a) * 4.0));
}

void Swing(float* out, const float* start, const float* p, float angle) {
  LerpComponents<2>(out, start, p, std::fabs(std::sin(angle)));
}

}  // namespace

EaseFunc PhaseAsEase(int32_t hundredths) {
  return reinterpret_cast<EaseFunc>(static_cast<intptr_t>(hundredths));
}

int32_t PhaseOfEase(EaseFunc ease) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(ease));
}

bool MotionPetalPath3A(float* out, const float* start, double elapsed, double duration,
                       EaseFunc ease, const float* p, const float* q) {
  const float n = static_cast<float>(elapsed / duration);
  double a;
  if (n < 0.15f) {
    LerpComponents<3>(out, start, p, std::sqrt(n / 0.15f));
    a = duration * 0.15;
  } else if (n < 0.6f) {
    LerpComponents<3>(out, p, q, std::pow((n - 0.15f) / 0.45f, 1.5f));
    a = elapsed;
  } else {
    CopyComponents<3>(out, q);
    a = duration * 0.6;
  }
  Wobble(out, ease, a);
  return true;
}

bool MotionPetalPath3B(float* out, const float* start, double elapsed, double duration,
                       EaseFunc ease, const float* p, const float* q) {
  const float n = static_cast<float>(elapsed / duration);
  double a;
  if (n < 0.25f) {
    LerpComponents<3>(out, start, p, std::sqrt(4.0f * n));
    a = duration * 0.25;
  } else {
    LerpComponents<3>(out, p, q, std::pow((n - 0.25f) / 0.75f, 1.5f));
    a = elapsed;
  }
  Wobble(out, ease, a);
  return true;
}

bool MotionPetalSwing2A(float* out, const float* start, double elapsed, double duration, EaseFunc,
                        const float* p, const float* q) {
  const float n = static_cast<float>(elapsed / duration);
  if (n < 0.15f) {
    Swing(out, start, p, q[0]);
  } else if (n < 0.6f) {
    Swing(out, start, p, q[0] + (n - 0.15f) / 0.45f * q[1]);
  } else {
    CopyComponents<2>(out, start);
  }
  return true;
}

bool MotionPetalSwing2B(float* out, const float* start, double elapsed, double duration, EaseFunc,
                        const float* p, const float* q) {
  const float n = static_cast<float>(elapsed / duration);
  Swing(out, start, p, n < 0.25f ? q[0] : q[0] + (n - 0.25f) / 0.75f * q[1]);
  return true;
}

}  // namespace efEffect
