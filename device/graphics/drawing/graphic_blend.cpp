/*
 * Turns blend settings into shared values that can be written to the device, read back from it and
 * matched with numbered presets. One table pairs members of the full blend with their device
 * states, and writing, reading and comparing all walk it, so they cover the same states. The
 * presets are built on first use and then shared; captured values that match none of those
 * searched get an object of their own.
 */
#include "device/graphics/drawing/graphic_blend.h"

#include <array>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_no_deleter.h"

namespace velkor::graphic {
namespace {

// When renderState is true, type is a render state and stage is unused; otherwise type is a
// texture stage state of that stage. The member pointer lets one loop reach any uint32_t member,
// so a new state of that type needs only a member and a table row.
struct BlendExState {
  bool renderState;
  uint32_t stage;
  uint32_t type;
  uint32_t raw_blend_ex_t::*field;
};

// The 16 states of a full blend in the order they are written.
constexpr std::array<BlendExState, 15> kBlendExStates{{
    {true, 0, D3DRS_BLENDOP, &raw_blend_ex_t::op},
    {true, 0, D3DRS_SRCBLEND, &raw_blend_ex_t::src},
    {true, 0, D3DRS_DESTBLEND, &raw_blend_ex_t::dest},
    {true, 0, D3DRS_BLENDOPALPHA, &raw_blend_ex_t::alphaOp},
    {true, 0, D3DRS_SRCBLENDALPHA, &raw_blend_ex_t::alphaSrc},
    {true, 0, D3DRS_DESTBLENDALPHA, &raw_blend_ex_t::alphaDest},
    {true, 0, D3DRS_TEXTUREFACTOR, &raw_blend_ex_t::textureFactor},
    {false, 1, D3DTSS_RESULTARG, &raw_blend_ex_t::stage1ResultArg},
    {false, 1, D3DTSS_COLOROP, &raw_blend_ex_t::stage1ColorOp},
    {false, 1, D3DTSS_COLORARG1, &raw_blend_ex_t::stage1ColorArg1},
    {false, 1, D3DTSS_COLORARG2, &raw_blend_ex_t::stage1ColorArg2},
    {false, 1, D3DTSS_ALPHAOP, &raw_blend_ex_t::stage1AlphaOp},
    {false, 1, D3DTSS_ALPHAARG1, &raw_blend_ex_t::stage1AlphaArg1},
    {false, 2, D3DTSS_COLOROP, &raw_blend_ex_t::stage2ColorOp},
    {false, 2, D3DTSS_ALPHAOP, &raw_blend_ex_t::stage2AlphaOp},
}};

// Presets 0 and 1 hold the same three states and differ only in number. capture_blend searches
// from 1, so SRCALPHA, INVSRCALPHA and ADD on the device come back as preset 1.
const std::array<blend_handle_t, kBlendPresetCount>& BlendPresets() {
  static const std::array<blend_handle_t, kBlendPresetCount> presets = [] {
    auto make = [](D3DBLEND src, D3DBLEND dest, D3DBLENDOP op, int32_t number) {
      return std::make_shared<const raw_blend_t>(raw_blend_t{src, dest, op, number});
    };
    return std::array<blend_handle_t, kBlendPresetCount>{
        make(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0),
        make(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 1),
        make(D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 2),
        make(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, 3),
        make(D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, 4),
        make(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 5),
        make(D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 6),
    };
  }();
  return presets;
}

const std::array<blend_ex_handle_t, kBlendExPresetCount>& BlendExPresets() {
  static const std::array<blend_ex_handle_t, kBlendExPresetCount> presets = [] {
    static raw_blend_ex_t defaultBlend;  // number 0, built-in: never freed
    constexpr uint32_t add = D3DBLENDOP_ADD;
    constexpr uint32_t revsub = D3DBLENDOP_REVSUBTRACT;
    constexpr uint32_t off = D3DTOP_DISABLE;
    constexpr uint32_t tex = D3DTA_TEXTURE;
    constexpr uint32_t cur = D3DTA_CURRENT;
    // Array position and preset number must agree, because lookups index by number. Preset 5
    // multiplies the target by a colour that stage 1 fades towards the white texture factor:
    // current * alpha + white * (1 - alpha). At alpha 0 that is white and the target's colour
    // stays; at alpha 1 it is multiplied by the full current colour.
    return std::array<blend_ex_handle_t, kBlendExPresetCount>{
        smart_ptr::share_constant<const raw_blend_ex_t>(defaultBlend),
        make_blend_ex(1, false, add, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, add, D3DBLEND_ONE,
                      D3DBLEND_ZERO, off, tex, cur, off, tex),
        make_blend_ex(2, false, add, D3DBLEND_SRCALPHA, D3DBLEND_ONE, add, D3DBLEND_ONE,
                      D3DBLEND_ZERO, off, tex, cur, off, tex),
        make_blend_ex(3, true, revsub, D3DBLEND_SRCALPHA, D3DBLEND_ONE, revsub, D3DBLEND_ZERO,
                      D3DBLEND_DESTALPHA, off, tex, cur, off, tex),
        make_blend_ex(4, false, add, D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, add, D3DBLEND_ONE,
                      D3DBLEND_ZERO, off, tex, cur, off, tex),
        make_blend_ex(5, true, add, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, add, D3DBLEND_INVSRCALPHA,
                      D3DBLEND_ONE, D3DTOP_BLENDCURRENTALPHA, cur, D3DTA_TFACTOR,
                      D3DTOP_SELECTARG1, cur),
    };
  }();
  return presets;
}

}  // namespace

// Leaves D3DRS_ALPHABLENDENABLE and the separate alpha states as they are, so blending has to be
// enabled elsewhere, and separate alpha factors already in force keep applying.
void raw_blend_t::apply() const {
  IDirect3DDevice9Ex* device = current_device();
  if (device == nullptr) return;
  device->SetRenderState(D3DRS_SRCBLEND, src);
  device->SetRenderState(D3DRS_DESTBLEND, dest);
  device->SetRenderState(D3DRS_BLENDOP, op);
}

void raw_blend_ex_t::apply() const {
  IDirect3DDevice9Ex* device = current_device();
  if (device == nullptr) return;
  // Written on its own because separateAlpha is a uint8_t, which the table's uint32_t member
  // pointers cannot address. With the 15 rows below it makes up the 16 states.
  device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, separateAlpha);
  for (const BlendExState& state : kBlendExStates) {
    const uint32_t value = this->*state.field;
    if (state.renderState) {
      device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state.type), value);
    } else {
      device->SetTextureStageState(state.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state.type),
                                   value);
    }
  }
}

// Compares stored values, not visible results. Two blends that differ only in alphaSrc are unequal
// even when separateAlpha is 0 and the device ignores that factor.
bool raw_blend_ex_t::same_states(const raw_blend_ex_t& other) const {
  if (separateAlpha != other.separateAlpha) return false;
  for (const BlendExState& state : kBlendExStates) {
    if (this->*state.field != other.*state.field) return false;
  }
  return true;
}

blend_handle_t blend_preset(int number) {
  // The -1 of a captured value also lands on preset 0, so pass such a blend on by its handle, not
  // by its number.
  if (number < 0 || number >= kBlendPresetCount) number = 0;
  return BlendPresets()[static_cast<size_t>(number)];
}

blend_ex_handle_t blend_ex_preset(int number) {
  if (number < 0 || number >= kBlendExPresetCount) number = 0;
  return BlendExPresets()[static_cast<size_t>(number)];
}

// Compare against this with same_states, not by pointer: preset 1 has the same 16 states, and
// capturing them returns that other object.
blend_ex_handle_t default_blend() { return BlendExPresets()[0]; }

blend_handle_t capture_blend() {
  // Without a device these stay 0, a value no preset uses, so the result is a new object numbered
  // -1.
  uint32_t src = 0, dest = 0, op = 0;
  if (IDirect3DDevice9Ex* device = current_device()) {
    device->GetRenderState(D3DRS_SRCBLEND, &src);
    device->GetRenderState(D3DRS_DESTBLEND, &dest);
    device->GetRenderState(D3DRS_BLENDOP, &op);
  }
  for (int number = 1; number < kBlendPresetCount; ++number) {
    const blend_handle_t& preset = BlendPresets()[static_cast<size_t>(number)];
    // For example, SRCALPHA, ONE and ADD match preset 2, while the same factors with REVSUBTRACT
    // match preset 6.
    if (preset->src == src && preset->dest == dest && preset->op == op) return preset;
  }
  return std::make_shared<const raw_blend_t>(raw_blend_t{static_cast<D3DBLEND>(src),
                                                         static_cast<D3DBLEND>(dest),
                                                         static_cast<D3DBLENDOP>(op), -1});
}

blend_ex_handle_t capture_blend_ex() { return share_blend_ex(read_blend_ex()); }

// The returned preset number stays at its default 0 whatever was read; share_blend_ex is what
// finds the matching number. Without a device the defaults come back, which capture_blend_ex then
// turns into preset 1.
raw_blend_ex_t read_blend_ex() {
  raw_blend_ex_t blend;
  if (IDirect3DDevice9Ex* device = current_device()) {
    uint32_t separate = 0;
    device->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &separate);
    blend.separateAlpha = static_cast<uint8_t>(separate);
    for (const BlendExState& state : kBlendExStates) {
      // Starts from 0 for each state, so a failed read cannot carry over the value of the state
      // before it.
      uint32_t value = 0;
      if (state.renderState) {
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state.type), &value);
      } else {
        device->GetTextureStageState(state.stage,
                                     static_cast<D3DTEXTURESTAGESTATETYPE>(state.type), &value);
      }
      blend.*state.field = value;
    }
  }
  return blend;
}

blend_ex_handle_t share_blend_ex(const raw_blend_ex_t& blend) {
  // Starts at 1 because preset 0 has the same states as preset 1 and could add no further match.
  for (int number = 1; number < kBlendExPresetCount; ++number) {
    const blend_ex_handle_t& preset = BlendExPresets()[static_cast<size_t>(number)];
    if (preset->same_states(blend)) return preset;
  }
  auto copy = std::make_shared<raw_blend_ex_t>(blend);
  // The copied number may be that of a preset the values no longer match, so it is overwritten
  // before the object is shared as const.
  copy->preset = -1;
  return copy;
}

blend_ex_handle_t make_blend_ex(int32_t number, bool separateAlpha, uint32_t op, uint32_t src,
                                uint32_t dest, uint32_t alphaOp, uint32_t alphaSrc,
                                uint32_t alphaDest, uint32_t stage1ColorOp,
                                uint32_t stage1ColorArg1, uint32_t stage1ColorArg2,
                                uint32_t stage1AlphaOp, uint32_t stage1AlphaArg1) {
  auto blend = std::make_shared<raw_blend_ex_t>();
  // Stored as exactly 1 or 0, since same_states compares this byte with the one read from the
  // device.
  blend->separateAlpha = separateAlpha ? 1 : 0;
  blend->op = op;
  blend->src = src;
  blend->dest = dest;
  blend->alphaOp = alphaOp;
  blend->alphaSrc = alphaSrc;
  blend->alphaDest = alphaDest;
  blend->textureFactor = 0xFFFFFFFF;
  blend->stage1ResultArg = D3DTA_CURRENT;
  blend->stage1ColorOp = stage1ColorOp;
  blend->stage1ColorArg1 = stage1ColorArg1;
  blend->stage1ColorArg2 = stage1ColorArg2;
  blend->stage1AlphaOp = stage1AlphaOp;
  blend->stage1AlphaArg1 = stage1AlphaArg1;
  // A disabled colour op ends the texture stage cascade, so nothing after stage 1 contributes. If
  // stage 1's own colour op is disabled, the cascade already ends there.
  blend->stage2ColorOp = D3DTOP_DISABLE;
  blend->stage2AlphaOp = D3DTOP_DISABLE;
  blend->preset = number;
  return blend;
}

}  // namespace velkor::graphic
