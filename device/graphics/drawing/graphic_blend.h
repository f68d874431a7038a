#pragma once
// Blend settings as shared values: the three-state blend of the 2D code and the full blend with
// separate alpha and the texture stages 1 and 2 it needs, each with a few numbered presets that
// captured device state is matched against.
#include <cstdint>
#include <memory>

#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/gfx/d3d9/d3d9_types.h"

namespace velkor::graphic {

struct raw_blend_t {
  D3DBLEND src = D3DBLEND_SRCALPHA;
  D3DBLEND dest = D3DBLEND_INVSRCALPHA;
  D3DBLENDOP op = D3DBLENDOP_ADD;
  int32_t preset = 0;  // -1 for a captured value that matches no preset

  // Writes source blend, destination blend and blend operation.
  void apply() const;
};

struct raw_blend_ex_t {
  uint8_t separateAlpha = 0;
  uint32_t op = D3DBLENDOP_ADD;
  uint32_t src = D3DBLEND_SRCALPHA;
  uint32_t dest = D3DBLEND_INVSRCALPHA;
  uint32_t alphaOp = D3DBLENDOP_ADD;
  uint32_t alphaSrc = D3DBLEND_ONE;
  uint32_t alphaDest = D3DBLEND_ZERO;
  D3DCOLOR textureFactor = 0xFFFFFFFF;
  uint32_t stage1ResultArg = D3DTA_CURRENT;
  uint32_t stage1ColorOp = D3DTOP_DISABLE;
  uint32_t stage1ColorArg1 = D3DTA_TEXTURE;
  uint32_t stage1ColorArg2 = D3DTA_CURRENT;
  uint32_t stage1AlphaOp = D3DTOP_DISABLE;
  uint32_t stage1AlphaArg1 = D3DTA_TEXTURE;
  uint32_t stage2ColorOp = D3DTOP_DISABLE;
  uint32_t stage2AlphaOp = D3DTOP_DISABLE;
  int32_t preset = 0;  // -1 for other values

  // Writes the 16 states: separate-alpha enable, blend op, source and destination blend, alpha
  // blend op, alpha source and destination, texture factor, then stage 1's result argument,
  // colour op and arguments, alpha op and argument 1, then stage 2's colour and alpha ops.
  void apply() const;
  // Equal in all 16 states (the preset number is not compared).
  bool same_states(const raw_blend_ex_t& other) const;
};

using blend_handle_t = std::shared_ptr<const raw_blend_t>;
using blend_ex_handle_t = std::shared_ptr<const raw_blend_ex_t>;

inline constexpr int kBlendPresetCount = 7;     // raw_blend_t presets 0..6
inline constexpr int kBlendExPresetCount = 6;   // raw_blend_ex_t presets 0..5

// The presets by number; an out-of-range number gives the default (0).
blend_handle_t blend_preset(int number);
blend_ex_handle_t blend_ex_preset(int number);
// The default full blend (preset 0), a non-owning handle.
blend_ex_handle_t default_blend();

// Source blend, destination blend and blend op of the device: the first of presets 1 to 6
// equal in all three, else a new value numbered -1.
blend_handle_t capture_blend();
// The 16 states of the device, shared with a preset when one of 1 to 5 matches.
blend_ex_handle_t capture_blend_ex();
// The full blend in force as a plain value (the defaults without a device).
raw_blend_ex_t read_blend_ex();
// The first of presets 1 to 5 with the same 16 states, else a copy numbered -1.
blend_ex_handle_t share_blend_ex(const raw_blend_ex_t& blend);

// A new value with texture factor 0xFFFFFFFF, stage 1's result argument CURRENT and stage 2
// disabled.
blend_ex_handle_t make_blend_ex(int32_t number, bool separateAlpha, uint32_t op, uint32_t src,
                                uint32_t dest, uint32_t alphaOp, uint32_t alphaSrc,
                                uint32_t alphaDest, uint32_t stage1ColorOp,
                                uint32_t stage1ColorArg1, uint32_t stage1ColorArg2,
                                uint32_t stage1AlphaOp, uint32_t stage1AlphaArg1);

}  // namespace velkor::graphic
