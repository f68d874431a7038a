#pragma once
// The 32 numbered easing curves of the game's animations, and the stored envelope call of the
// screen fade.

// Curve `curve` at t (normally 0..1), in double precision; 0 and curves above 31 give t, 31 gives 1.
double EaseCurve(unsigned curve, double t);

// A stored call {envelope, shaping, parameter 1, parameter 2}; invoking it with (output, input,
// elapsed, duration) hands the envelope the shaping function and the addresses of both parameters.
struct EnvelopeCall {
  using ShapingFunction = double (*)(unsigned curve, double t);
  using EnvelopeFunction = void (*)(float* output, const float* input, float elapsed, float duration,
                                    ShapingFunction shaping, float* parameter1, float* parameter2);

  EnvelopeFunction envelope = nullptr;
  ShapingFunction shaping = nullptr;
  float parameter1 = 0.0f;
  float parameter2 = 0.0f;

  void operator()(float* output, const float* input, float elapsed, float duration) {
    envelope(output, input, elapsed, duration, shaping, &parameter1, &parameter2);
  }
};
