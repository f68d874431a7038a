#pragma once
// The camp's passes over the effect layers: the solid layer with depth, then the subtractive,
// alpha and additive layers over it without depth.
#include <functional>

namespace velkor::camp {

using effect_layer_drawer_t = std::function<void(int layer)>;

// Draws the layers through `drawer` (the effect list's layer draw when empty) with each pass's
// device states, and puts the render states, blend and texture stages back afterwards.
void draw_effect_layers(const effect_layer_drawer_t& drawer = {});

// Clears the effect engine's two one-frame requests once the first is set.
void clear_effect_frame_requests();

}  // namespace velkor::camp
