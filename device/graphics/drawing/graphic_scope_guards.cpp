/*
 * Puts the device into a known state for a kind of drawing and takes it back when the scope ends.
 * The constructors walk tables of states, and each save_and_set returns the old value as a record
 * for a fixed-size list. The destructors write those lists back last first, so guards must end in
 * the reverse order of their start, as nested scopes do. Texture, stream and index bindings are
 * handled by member guards, which act before a constructor's body and after a destructor's body.
 */
#include "device/graphics/drawing/graphic_scope_guards.h"

#include <iterator>

#include "device/graphics/drawing/graphic_defaults.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"

namespace velkor::graphic {
namespace {

struct RenderValue {
  D3DRENDERSTATETYPE state;
  uint32_t value;
};

// A table row for a state that both samplers need, with a value for each; it yields two records.
struct SamplerValue {
  D3DSAMPLERSTATETYPE type;
  uint32_t sampler0;
  uint32_t sampler1;
};

struct SamplerSetting {
  uint32_t sampler;
  D3DSAMPLERSTATETYPE type;
  uint32_t value;
};

// Vertices already in screen coordinates, with a diffuse colour: the device applies no world, view
// or projection transform to them.
constexpr uint32_t kFvfScreen = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

}  // namespace

screen_state_guard_t::screen_state_guard_t() : fvf_(kFvfScreen) {
  const RenderValue renderValues[] = {
      {D3DRS_CULLMODE, D3DCULL_CCW},   {D3DRS_LIGHTING, 0},
      {D3DRS_SPECULARENABLE, 0},       {D3DRS_FOGENABLE, 0},
      {D3DRS_ZENABLE, D3DZB_FALSE},    {D3DRS_ZWRITEENABLE, 1},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_DEPTHBIAS, 0},
      {D3DRS_SLOPESCALEDEPTHBIAS, 0},  {D3DRS_ALPHATESTENABLE, 1},
      {D3DRS_ALPHAFUNC, D3DCMP_GREATER}, {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHABLENDENABLE, 1},
  };
  // push_back does not check its bound, so a row added to the table needs the capacity in the
  // header raised with it; this stops the build when they differ.
  static_assert(std::size(renderValues) == decltype(renderStates_)::capacity);
  for (const RenderValue& entry : renderValues) {
    renderStates_.push_back(save_and_set(entry.state, entry.value));
  }

  // Sampler 0 follows the content scale, POINT at exactly 1.0 and LINEAR otherwise, while sampler
  // 1 stays at POINT.
  const uint32_t filter = default_filter();
  const SamplerValue samplerValues[] = {
      {D3DSAMP_MINFILTER, filter, D3DTEXF_POINT},
      {D3DSAMP_MAGFILTER, filter, D3DTEXF_POINT},
      {D3DSAMP_MIPFILTER, D3DTEXF_NONE, D3DTEXF_NONE},
      {D3DSAMP_MIPMAPLODBIAS, 0, 0},
      {D3DSAMP_MAXMIPLEVEL, 0, 0},
      {D3DSAMP_MAXANISOTROPY, 1, 1},
      {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP},
      {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP},
      {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
      {D3DSAMP_BORDERCOLOR, 0, 0},
  };
  // Ten rows for two samplers make the 20 records.
  static_assert(2 * std::size(samplerValues) == decltype(samplerStates_)::capacity);
  for (const SamplerValue& entry : samplerValues) {
    samplerStates_.push_back(save_and_set(0, entry.type, entry.sampler0));
    samplerStates_.push_back(save_and_set(1, entry.type, entry.sampler1));
  }

  // The blend guard must exist before the preset is applied, because its destructor applies the
  // blend it holds.
  blend_.emplace();
  blend_ex_preset(1)->apply();
}

screen_state_guard_t::~screen_state_guard_t() {
  // Reset by hand to undo the blend first; left to the member's own destructor, it would come
  // after the sampler and render states.
  blend_.reset();
  samplerStates_.restore_reversed();
  renderStates_.restore_reversed();
}

scene_state_guard_t::scene_state_guard_t() {
  const RenderValue renderValues[] = {
      {D3DRS_CULLMODE, D3DCULL_CCW},     {D3DRS_LIGHTING, 1},
      {D3DRS_ZENABLE, D3DZB_TRUE},       {D3DRS_ZWRITEENABLE, 1},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},   {D3DRS_DEPTHBIAS, 0},
      {D3DRS_SLOPESCALEDEPTHBIAS, 0},    {D3DRS_ALPHATESTENABLE, 1},
      {D3DRS_ALPHAFUNC, D3DCMP_GREATER}, {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHABLENDENABLE, 1},
  };
  // Kept without a change, so that the scene may set them and get them back.
  const D3DRENDERSTATETYPE keptStates[] = {
      D3DRS_AMBIENT,       D3DRS_SPECULARENABLE, D3DRS_FOGENABLE,
      D3DRS_FOGVERTEXMODE, D3DRS_FOGTABLEMODE,   D3DRS_FOGCOLOR,
      D3DRS_RANGEFOGENABLE, D3DRS_FOGSTART,      D3DRS_FOGEND,
  };
  // 11 states set and 9 only saved fill the 20 places.
  static_assert(std::size(renderValues) + std::size(keptStates) == decltype(renderStates_)::capacity);
  for (const RenderValue& entry : renderValues) {
    renderStates_.push_back(save_and_set(entry.state, entry.value));
  }
  for (D3DRENDERSTATETYPE state : keptStates) renderStates_.push_back(save_render_state(state));

  // Sampler 0 keeps its current filters and anisotropy in force here; they are only recorded, so
  // that the scene may change them.
  samplerStates_.push_back(save_sampler_state(0, D3DSAMP_MINFILTER));
  samplerStates_.push_back(save_sampler_state(0, D3DSAMP_MAGFILTER));
  samplerStates_.push_back(save_sampler_state(0, D3DSAMP_MAXANISOTROPY));
  const SamplerSetting samplerSettings[] = {
      {1, D3DSAMP_MINFILTER, D3DTEXF_POINT},  {1, D3DSAMP_MAGFILTER, D3DTEXF_POINT},
      {0, D3DSAMP_MIPFILTER, D3DTEXF_NONE},   {1, D3DSAMP_MIPFILTER, D3DTEXF_NONE},
      {0, D3DSAMP_MIPMAPLODBIAS, 0},          {1, D3DSAMP_MIPMAPLODBIAS, 0},
      {0, D3DSAMP_MAXMIPLEVEL, 0},            {1, D3DSAMP_MAXMIPLEVEL, 0},
      {1, D3DSAMP_MAXANISOTROPY, 1},
  };
  static_assert(3 + std::size(samplerSettings) == decltype(samplerStates_)::capacity);
  for (const SamplerSetting& entry : samplerSettings) {
    samplerStates_.push_back(save_and_set(entry.sampler, entry.type, entry.value));
  }

  // No preset follows here, unlike in the screen guard: the scene starts with the blend it finds.
  blend_.emplace();
  if (IDirect3DDevice9Ex* device = current_device()) {
    // The light and its enable switch are read separately, and each is put back only if its own
    // read succeeded; GetLight fails for a light that was never set.
    lightSaved_ = SUCCEEDED(device->GetLight(0, &light_));
    lightEnableSaved_ = SUCCEEDED(device->GetLightEnable(0, &lightEnabled_));
  }
}

scene_state_guard_t::~scene_state_guard_t() {
  if (IDirect3DDevice9Ex* device = current_device()) {
    if (lightEnableSaved_) device->LightEnable(0, lightEnabled_);
    if (lightSaved_) device->SetLight(0, &light_);
  }
  blend_.reset();
  samplerStates_.restore_reversed();
  renderStates_.restore_reversed();
}

stage_state_guard_t::stage_state_guard_t() {
  struct StageValue {
    uint32_t stage;
    D3DTEXTURESTAGESTATETYPE type;
    uint32_t value;
  };
  // SUBTRACT takes argument 2 from argument 1, so the white constant minus the texture inverts it:
  // a red of 0x40 becomes 0xFF - 0x40 = 0xBF. Stage 2 is disabled to end the chain after the
  // diffuse modulation.
  const StageValue stageValues[] = {
      {0, D3DTSS_CONSTANT, 0xFFFFFFFF},      {0, D3DTSS_COLORARG1, D3DTA_CONSTANT},
      {0, D3DTSS_COLOROP, D3DTOP_SUBTRACT},  {0, D3DTSS_COLORARG2, D3DTA_TEXTURE},
      {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},  {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
      {1, D3DTSS_COLORARG1, D3DTA_CURRENT},  {1, D3DTSS_COLOROP, D3DTOP_MODULATE},
      {1, D3DTSS_COLORARG2, D3DTA_DIFFUSE},  {1, D3DTSS_ALPHAARG1, D3DTA_CURRENT},
      {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},  {1, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
      {2, D3DTSS_COLOROP, D3DTOP_DISABLE},   {2, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
  };
  static_assert(std::size(stageValues) == decltype(stageStates_)::capacity);
  for (const StageValue& entry : stageValues) stageStates_.push_back(save_and_set(entry.stage, entry.type, entry.value));
  int& shaderUse = shader_use_flag();
  // Saved before it is cleared, so nested guards work: an inner one saves 0 and puts 0 back, and
  // the outermost restores the first value.
  shaderUse_ = shaderUse;
  shaderUse = 0;
}

stage_state_guard_t::~stage_state_guard_t() {
  shader_use_flag() = shaderUse_;
  stageStates_.restore_reversed();
}

}  // namespace velkor::graphic
