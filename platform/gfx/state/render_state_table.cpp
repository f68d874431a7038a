/*
 * Keeps one device's Direct3D render and sampler states as plain numbers. Two constant tables give
 * the number, default and use of each known state, and lookup arrays built from them during
 * compilation tell the setters and getters which numbers exist. Reset copies the defaults into the
 * value arrays, and the constructor calls it, so a new object is ready to read. A write passes the
 * number check and is then stored as given, with no check of the value itself. Sampler numbers are
 * first packed into slots, and sampler writes and Reset advance a shared generation counter that
 * render state writes leave alone.
 */
#include "platform/gfx/state/render_state_table.h"

#include <bit>

namespace platform::gfx {
namespace {

// Float states travel as the float's own bits in a uint32_t, so 1.0f is stored as 0x3F800000 and
// not as 1. A numeric cast here would give readers the wrong float.
constexpr uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

constexpr uint32_t kTrue = 1;
constexpr uint32_t kFalse = 0;
constexpr uint32_t kAllOnes = 0xFFFFFFFF;
constexpr uint32_t kAllColors = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA;

using enum StateUse;

// Row order carries no meaning, because Reset and KnownNumbers index by the row's state number. A
// number without a row is refused by SetRenderState and GetRenderState. If a number stood here
// twice, the later default would win.
constexpr RenderStateRow kRenderStates[] = {
    {D3DRS_ZENABLE, kTrue, kDepth},  // false without an automatic depth buffer
    {D3DRS_FILLMODE, D3DFILL_SOLID, kRaster},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD, kRaster},
    {D3DRS_ZWRITEENABLE, kTrue, kDepth},
    {D3DRS_ALPHATESTENABLE, kFalse, kAlphaTest},
    {D3DRS_LASTPIXEL, kTrue, kStored},
    {D3DRS_SRCBLEND, D3DBLEND_ONE, kBlend},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO, kBlend},
    {D3DRS_CULLMODE, D3DCULL_CCW, kCull},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL, kDepth},
    {D3DRS_ALPHAREF, 0, kAlphaTest},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS, kAlphaTest},
    {D3DRS_DITHERENABLE, kFalse, kStored},
    {D3DRS_ALPHABLENDENABLE, kFalse, kBlend},
    {D3DRS_FOGENABLE, kFalse, kFog},
    {D3DRS_SPECULARENABLE, kFalse, kLighting},
    {D3DRS_FOGCOLOR, 0, kFog},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE, kFog},
    {D3DRS_FOGSTART, Bits(0.0f), kFog},
    {D3DRS_FOGEND, Bits(1.0f), kFog},
    {D3DRS_FOGDENSITY, Bits(1.0f), kFog},
    {D3DRS_RANGEFOGENABLE, kFalse, kFog},
    {D3DRS_STENCILENABLE, kFalse, kStencil},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS, kStencil},
    {D3DRS_STENCILREF, 0, kStencil},
    {D3DRS_STENCILMASK, kAllOnes, kStencil},
    {D3DRS_STENCILWRITEMASK, kAllOnes, kStencil},
    {D3DRS_TEXTUREFACTOR, kAllOnes, kTextureStage},
    {D3DRS_WRAP0, 0, kStored},
    {D3DRS_WRAP1, 0, kStored},
    {D3DRS_WRAP2, 0, kStored},
    {D3DRS_WRAP3, 0, kStored},
    {D3DRS_WRAP4, 0, kStored},
    {D3DRS_WRAP5, 0, kStored},
    {D3DRS_WRAP6, 0, kStored},
    {D3DRS_WRAP7, 0, kStored},
    {D3DRS_CLIPPING, kTrue, kStored},
    {D3DRS_LIGHTING, kTrue, kLighting},
    {D3DRS_AMBIENT, 0, kLighting},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE, kFog},
    {D3DRS_COLORVERTEX, kTrue, kLighting},
    {D3DRS_LOCALVIEWER, kTrue, kLighting},
    {D3DRS_NORMALIZENORMALS, kFalse, kLighting},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1, kLighting},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2, kLighting},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL, kLighting},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL, kLighting},
    {D3DRS_VERTEXBLEND, 0, kVertexBlend},  // D3DVBF_DISABLE
    {D3DRS_CLIPPLANEENABLE, 0, kRaster},
    {D3DRS_POINTSIZE, Bits(1.0f), kRaster},
    {D3DRS_POINTSIZE_MIN, Bits(1.0f), kStored},
    {D3DRS_POINTSPRITEENABLE, kFalse, kStored},
    {D3DRS_POINTSCALEENABLE, kFalse, kStored},
    {D3DRS_POINTSCALE_A, Bits(1.0f), kStored},
    {D3DRS_POINTSCALE_B, Bits(0.0f), kStored},
    {D3DRS_POINTSCALE_C, Bits(0.0f), kStored},
    {D3DRS_MULTISAMPLEANTIALIAS, kTrue, kStored},
    {D3DRS_MULTISAMPLEMASK, kAllOnes, kStored},
    {D3DRS_PATCHEDGESTYLE, 0, kStored},     // D3DPATCHEDGE_DISCRETE
    {D3DRS_DEBUGMONITORTOKEN, 0, kStored},  // D3DDMT_ENABLE
    {D3DRS_POINTSIZE_MAX, Bits(64.0f), kStored},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, kFalse, kVertexBlend},
    {D3DRS_COLORWRITEENABLE, kAllColors, kColorMask},
    {D3DRS_TWEENFACTOR, Bits(0.0f), kStored},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD, kBlend},
    {D3DRS_POSITIONDEGREE, 3, kStored},  // D3DDEGREE_CUBIC
    {D3DRS_NORMALDEGREE, 1, kStored},    // D3DDEGREE_LINEAR
    {D3DRS_SCISSORTESTENABLE, kFalse, kScissor},
    {D3DRS_SLOPESCALEDEPTHBIAS, Bits(0.0f), kRaster},
    {D3DRS_ANTIALIASEDLINEENABLE, kFalse, kStored},
    {D3DRS_MINTESSELLATIONLEVEL, Bits(1.0f), kStored},
    {D3DRS_MAXTESSELLATIONLEVEL, Bits(1.0f), kStored},
    {D3DRS_ADAPTIVETESS_X, Bits(0.0f), kStored},
    {D3DRS_ADAPTIVETESS_Y, Bits(0.0f), kStored},
    {D3DRS_ADAPTIVETESS_Z, Bits(1.0f), kStored},
    {D3DRS_ADAPTIVETESS_W, Bits(0.0f), kStored},
    {D3DRS_ENABLEADAPTIVETESSELLATION, kFalse, kStored},
    {D3DRS_TWOSIDEDSTENCILMODE, kFalse, kStencil},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS, kStencil},
    {D3DRS_COLORWRITEENABLE1, kAllColors, kStored},
    {D3DRS_COLORWRITEENABLE2, kAllColors, kStored},
    {D3DRS_COLORWRITEENABLE3, kAllColors, kStored},
    {D3DRS_BLENDFACTOR, kAllOnes, kBlend},
    {D3DRS_SRGBWRITEENABLE, kFalse, kStored},
    {D3DRS_DEPTHBIAS, Bits(0.0f), kRaster},
    {D3DRS_WRAP8, 0, kStored},
    {D3DRS_WRAP9, 0, kStored},
    {D3DRS_WRAP10, 0, kStored},
    {D3DRS_WRAP11, 0, kStored},
    {D3DRS_WRAP12, 0, kStored},
    {D3DRS_WRAP13, 0, kStored},
    {D3DRS_WRAP14, 0, kStored},
    {D3DRS_WRAP15, 0, kStored},
    {D3DRS_SEPARATEALPHABLENDENABLE, kFalse, kBlend},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE, kBlend},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO, kBlend},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD, kBlend},
};

// One set of defaults serves all slots: pixel, displacement-map and vertex samplers alike. The LOD
// bias is a float state whose 0 is also the bit pattern of 0.0f; a different default would have to
// go through Bits.
constexpr SamplerStateRow kSamplerStates[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP, kSampler},
    {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP, kSampler},
    {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP, kSampler},
    {D3DSAMP_BORDERCOLOR, 0, kSampler},
    {D3DSAMP_MAGFILTER, D3DTEXF_POINT, kSampler},
    {D3DSAMP_MINFILTER, D3DTEXF_POINT, kSampler},
    {D3DSAMP_MIPFILTER, D3DTEXF_NONE, kSampler},
    {D3DSAMP_MIPMAPLODBIAS, 0, kSampler},
    {D3DSAMP_MAXMIPLEVEL, 0, kSampler},
    {D3DSAMP_MAXANISOTROPY, 1, kSampler},
    {D3DSAMP_SRGBTEXTURE, 0, kStored},
    {D3DSAMP_ELEMENTINDEX, 0, kStored},
    {D3DSAMP_DMAPOFFSET, 0, kStored},
};

// Which state numbers exist, indexed by number.
template <typename Row, size_t N, size_t Limit>
constexpr std::array<bool, Limit> KnownNumbers(const Row (&rows)[N]) {
  // All entries start false, so gaps in Direct3D's numbering stay unknown, such as 61 to 127
  // between D3DRS_TEXTUREFACTOR and D3DRS_WRAP0.
  std::array<bool, Limit> known{};
  for (const Row& row : rows) {
    // The two row types call their number `state` or `type`. The branch is picked per row type
    // during compilation, so one template serves both tables.
    if constexpr (requires { row.state; }) {
      // The arrays are constexpr, so a row whose number reaches Limit stops the build here instead
      // of writing out of bounds at run time. Such a row needs the limit in DeviceStates raised
      // with it.
      known[row.state] = true;
    } else {
      known[row.type] = true;
    }
  }
  return known;
}

constexpr auto kKnownRenderStates =
    KnownNumbers<RenderStateRow, std::size(kRenderStates), DeviceStates::kRenderStateLimit>(
        kRenderStates);
constexpr auto kKnownSamplerTypes =
    KnownNumbers<SamplerStateRow, std::size(kSamplerStates), DeviceStates::kSamplerTypeLimit>(
        kSamplerStates);

// The slot of a sampler number; kSamplerSlots for numbers that name no sampler.
uint32_t SamplerSlot(uint32_t sampler) {
  constexpr uint32_t kPixelSamplers = 16;
  if (sampler < kPixelSamplers) return sampler;
  // Direct3D's sampler numbers jump from 15 to 256, so the upper group is packed behind the pixel
  // samplers: 256 becomes slot 16, 257 slot 17 and 260 slot 20, the last of the 21.
  if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3) {
    return kPixelSamplers + (sampler - D3DDMAPSAMPLER);
  }
  // One past the last slot, so the callers' test against kSamplerSlots refuses it before anything
  // is indexed.
  return DeviceStates::kSamplerSlots;
}

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const RenderStateRow> RenderStateTable() { return kRenderStates; }
std::span<const SamplerStateRow> SamplerStateTable() { return kSamplerStates; }

void DeviceStates::Reset(bool depthBuffer) {
  // Numbers without a row become 0 as well, which gives render() a defined result for them, since
  // it indexes without asking whether the number is known.
  render_.fill(0);
  for (const RenderStateRow& row : kRenderStates) render_[row.state] = row.defaultValue;
  // Has to come after the loop, because the table's row for D3DRS_ZENABLE says true and would
  // otherwise switch depth testing on for a device without a depth buffer.
  render_[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
  for (auto& slot : samplers_) {
    slot.fill(0);
    for (const SamplerStateRow& row : kSamplerStates) slot[row.type] = row.defaultValue;
  }
  // The counter moves on instead of returning to 0, since a restarted count could match one a
  // cache has already seen and hide the reset.
  ++samplerGeneration_;
}

bool DeviceStates::SetRenderState(uint32_t state, uint32_t value) {
  // The limit is tested first because the lookup array has only kRenderStateLimit entries.
  if (state >= kRenderStateLimit || !kKnownRenderStates[state]) return false;
  render_[state] = value;
  return true;
}

bool DeviceStates::GetRenderState(uint32_t state, uint32_t* value) const {
  // On false, `*value` keeps what it held before the call.
  if (!value || state >= kRenderStateLimit || !kKnownRenderStates[state]) return false;
  *value = render_[state];
  return true;
}

bool DeviceStates::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  const uint32_t slot = SamplerSlot(sampler);
  if (slot >= kSamplerSlots || type >= kSamplerTypeLimit || !kKnownSamplerTypes[type]) {
    return false;
  }
  samplers_[slot][type] = value;
  // Advances even when the new value equals the old one, so a cache may rebuild without need but
  // does not miss a write.
  ++samplerGeneration_;
  return true;
}

bool DeviceStates::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const {
  const uint32_t slot = SamplerSlot(sampler);
  if (!value || slot >= kSamplerSlots || type >= kSamplerTypeLimit || !kKnownSamplerTypes[type]) {
    return false;
  }
  *value = samplers_[slot][type];
  return true;
}

}  // namespace platform::gfx
