#pragma once
// One guard per state that the menu, 2D and battle view drawing change for a scope: either the
// value is given to the constructor or the guard always sets the same one.
#include <cstdint>

#include "device/graphics/drawing/graphic_state_guards.h"

namespace velkor::graphic {

template <D3DRENDERSTATETYPE State>
class given_state_guard_t : public render_state_guard_t {
 public:
  explicit given_state_guard_t(uint32_t value) : render_state_guard_t(State, value) {}
};

template <D3DRENDERSTATETYPE State, uint32_t Value>
class fixed_state_guard_t : public render_state_guard_t {
 public:
  fixed_state_guard_t() : render_state_guard_t(State, Value) {}
};

template <D3DSAMPLERSTATETYPE Type>
class given_sampler_guard_t : public sampler_state_guard_t {
 public:
  explicit given_sampler_guard_t(uint32_t value) : sampler_state_guard_t(0, Type, value) {}
};

using cull_mode_guard_t = given_state_guard_t<D3DRS_CULLMODE>;
using lighting_guard_t = fixed_state_guard_t<D3DRS_LIGHTING, 0>;
using z_enable_guard_t = given_state_guard_t<D3DRS_ZENABLE>;
using z_write_guard_t = fixed_state_guard_t<D3DRS_ZWRITEENABLE, 0>;
using z_func_guard_t = given_state_guard_t<D3DRS_ZFUNC>;
using src_blend_guard_t = fixed_state_guard_t<D3DRS_SRCBLEND, D3DBLEND_SRCALPHA>;
using dest_blend_guard_t = given_state_guard_t<D3DRS_DESTBLEND>;
using blend_op_guard_t = fixed_state_guard_t<D3DRS_BLENDOP, D3DBLENDOP_ADD>;
using alpha_blend_guard_t = fixed_state_guard_t<D3DRS_ALPHABLENDENABLE, 1>;
using alpha_test_guard_t = given_state_guard_t<D3DRS_ALPHATESTENABLE>;
using alpha_func_guard_t = given_state_guard_t<D3DRS_ALPHAFUNC>;
using alpha_ref_guard_t = given_state_guard_t<D3DRS_ALPHAREF>;
using scissor_test_guard_t = given_state_guard_t<D3DRS_SCISSORTESTENABLE>;
using stencil_enable_guard_t = given_state_guard_t<D3DRS_STENCILENABLE>;
using stencil_mask_guard_t = fixed_state_guard_t<D3DRS_STENCILMASK, 0xFFFFFFFF>;
using stencil_write_mask_guard_t = fixed_state_guard_t<D3DRS_STENCILWRITEMASK, 0xFFFFFFFF>;
using stencil_func_guard_t = fixed_state_guard_t<D3DRS_STENCILFUNC, D3DCMP_ALWAYS>;
using stencil_fail_guard_t = fixed_state_guard_t<D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP>;
using stencil_zfail_guard_t = given_state_guard_t<D3DRS_STENCILZFAIL>;
using stencil_pass_guard_t = fixed_state_guard_t<D3DRS_STENCILPASS, D3DSTENCILOP_KEEP>;
using address_u_guard_t = given_sampler_guard_t<D3DSAMP_ADDRESSU>;
using address_v_guard_t = given_sampler_guard_t<D3DSAMP_ADDRESSV>;

// The stencil reference is set by the caller; the guard only puts the old one back.
class stencil_ref_guard_t : public render_state_guard_t {
 public:
  stencil_ref_guard_t() : render_state_guard_t(D3DRS_STENCILREF) {}
};

}  // namespace velkor::graphic
