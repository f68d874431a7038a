/*
 * Switches the device to a layer's states on construction and back on destruction. Layer 0 gets
 * alpha testing and blending, layer 7 loses specular, fog and lighting, and layers 4 and 5 double
 * the texture stage's colour product. What each setter returns is kept in the object for the
 * destructor to restore from.
 */
#include "effect/effect_layer_states.h"

#include <iterator>
#include <span>

namespace efEffect {
namespace {

struct render_state_value_t {
  D3DRENDERSTATETYPE state;
  uint32_t value;
};

constexpr render_state_value_t kAlphaLayerStates[] = {
    {D3DRS_ALPHAREF, 8},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
    {D3DRS_ALPHATESTENABLE, 1},
    {D3DRS_ALPHABLENDENABLE, 1},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
};

constexpr render_state_value_t kUnlitLayerStates[] = {
    {D3DRS_SPECULARENABLE, 0},
    {D3DRS_FOGENABLE, 0},
    {D3DRS_LIGHTING, 0},
};

// The constructor fills render_ without a bounds check, so a table too long for it must fail to
// compile.
static_assert(std::size(kAlphaLayerStates) <= effect_layer_states_t::kMostRenderStates);
static_assert(std::size(kUnlitLayerStates) <= effect_layer_states_t::kMostRenderStates);

std::span<const render_state_value_t> RenderStatesOf(int layer) {
  switch (layer) {
    case 0: return kAlphaLayerStates;
    case 7: return kUnlitLayerStates;
    default: return {};
  }
}

bool DoublesTheTexture(int layer) { return layer == 4 || layer == 5; }

}  // namespace

effect_layer_states_t::effect_layer_states_t(int layer) {
  for (const render_state_value_t& entry : RenderStatesOf(layer)) {
    render_[render_count_++] = SaveAndSetRenderState(entry.state, entry.value);
  }
  if (DoublesTheTexture(layer)) stage_ = SaveAndSetTextureStageState(D3DTSS_COLOROP, D3DTOP_MODULATE2X);
}

// Undoes the changes in reverse: for layer 0, D3DRS_DESTBLEND goes back first and D3DRS_ALPHAREF
// last.
effect_layer_states_t::~effect_layer_states_t() {
  RestoreTextureStageState(stage_);
  while (render_count_ > 0) RestoreRenderState(render_[--render_count_]);
}

}  // namespace efEffect
