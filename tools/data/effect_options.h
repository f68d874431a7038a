#pragma once
// The options of "effect render" and "effect trace": the request to dispatch, how long to run it
// and in what steps, the seed of the effects' random engine and what to draw over the picture.
#include <array>
#include <cstdint>
#include <string>

#include "effect/dispatch/effect_request.h"

struct effect_run_options_t {
  efEffect::SEffectRequest request;
  double time = 0.5;  // seconds run before the picture or the end of the trace
  double step = 1.0 / 60.0;
  std::array<uint32_t, 4> seed = {0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};
  bool rects = false;  // outline the effects' screen rectangles
  std::string out;     // render: the PNG written
};

// Reads `ID [OUT.png] [options]` (OUT.png only when `wantsOut`); false with a message in `error`.
bool ParseEffectRunOptions(int argc, char** argv, bool wantsOut, effect_run_options_t& options, std::string& error);
