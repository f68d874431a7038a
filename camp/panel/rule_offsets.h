#pragma once
// The offsets by which the camp panels shift their rules (under-lines and highlight bars), in
// screen pixels before the division by the screen scale.
namespace velkor::camp {

struct rule_offsets_t {
  int x = 0;
  int y = 0;
};

// The line widget strokes centred on its points (a Direct3D line), so no shift is needed.
inline rule_offsets_t rule_offsets() { return {}; }

}  // namespace velkor::camp
