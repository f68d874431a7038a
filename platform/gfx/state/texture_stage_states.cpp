#include "platform/gfx/state/texture_stage_states.h"

namespace platform::gfx {
namespace {

bool Known(uint32_t type) {
  return (type >= D3DTSS_COLOROP && type <= D3DTSS_TEXCOORDINDEX) ||
         type == D3DTSS_BUMPENVLSCALE || type == D3DTSS_BUMPENVLOFFSET ||
         type == D3DTSS_TEXTURETRANSFORMFLAGS || type == D3DTSS_COLORARG0 ||
         type == D3DTSS_ALPHAARG0 || type == D3DTSS_RESULTARG || type == D3DTSS_CONSTANT;
}

}  // namespace

void TextureStageStates::Reset() {
  for (uint32_t stage = 0; stage < kStages; ++stage) {
    auto& v = values_[stage];
    v.fill(0);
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
