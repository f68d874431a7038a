#pragma once
// The stage "effect render" and "effect trace" run an effect on: a hidden window with a
// headless device, the program folder's archives mounted, a camera looking at the origin from
// above and in front, the effect view and the library's arms in place.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/window_handle.h"

class effect_stage_t {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 360;

  effect_stage_t() = default;
  ~effect_stage_t();
  effect_stage_t(const effect_stage_t&) = delete;
  effect_stage_t& operator=(const effect_stage_t&) = delete;

  // False with a message in `error` when the device cannot be opened.
  bool Open(std::string& error);
  // Updates the effect list by one step.
  void Step(double dt);
  // Draws every drawn layer into the back buffer; the number of draw calls the billboards made.
  uint32_t Draw();
  // The back buffer as A8R8G8B8 rows; empty when it cannot be read.
  std::vector<uint32_t> Pixels() const;

 private:
  HWND window_ = nullptr;
};
