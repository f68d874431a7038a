/*
 * Stores the texture stage states as one row of numbers per stage, indexed by Direct3D's type
 * number. Set and Get share one test of stage and type, backed by a bit mask built during
 * compilation, while the inline get skips it and relies on its caller for both indices. Reset,
 * also run by the constructor, fills each row.
 */
#include "platform/gfx/state/texture_stage_states.h"

namespace platform::gfx {
namespace {

// The 64-bit one matters: D3DTSS_CONSTANT is 32, which a 32-bit shift could not reach.
constexpr uint64_t Bit(uint32_t type) { return uint64_t{1} << type; }

// The known types as one mask: a state read at every draw is told by one shift.
constexpr uint64_t kKnownTypes = [] {
  uint64_t mask = 0;
  for (uint32_t type = D3DTSS_COLOROP; type <= D3DTSS_TEXCOORDINDEX; ++type) mask |= Bit(type);
  return mask | Bit(D3DTSS_BUMPENVLSCALE) | Bit(D3DTSS_BUMPENVLOFFSET) | Bit(D3DTSS_TEXTURETRANSFORMFLAGS) |
         Bit(D3DTSS_COLORARG0) | Bit(D3DTSS_ALPHAARG0) | Bit(D3DTSS_RESULTARG) | Bit(D3DTSS_CONSTANT);
}();

// Shifting by 64 or more is undefined, so the range test must come first.
bool Known(uint32_t type) { return type < 64 && ((kKnownTypes >> type) & 1) != 0; }

}  // namespace

void TextureStageStates::Reset() {
  for (uint32_t stage = 0; stage < kStages; ++stage) {
    auto& v = values_[stage];
    v.fill(0);
    // Stage 0 modulates and the later stages are disabled, so a fresh device uses a single stage.
    v[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    v[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    v[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    v[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    v[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    v[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    v[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    v[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    v[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    v[D3DTSS_TEXCOORDINDEX] = stage;
    v[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
  }
}

bool TextureStageStates::Set(uint32_t stage, uint32_t type, uint32_t value) {
  if (stage >= kStages || type >= kTypeLimit || !Known(type)) return false;
  values_[stage][type] = value;
  return true;
}

bool TextureStageStates::Get(uint32_t stage, uint32_t type, uint32_t* value) const {
  if (!value || stage >= kStages || type >= kTypeLimit || !Known(type)) return false;
  *value = values_[stage][type];
  return true;
}

}  // namespace platform::gfx
