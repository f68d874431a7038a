/*
 * Translates Direct3D sampler states into parameters on OpenGL sampler objects. The constructor
 * creates the objects and binds them once. Update returns early while the state generation is the
 * one it last saw; otherwise it works out the wanted values for every stage, and Apply sends the
 * parameters that differ. The applied_ copies stand for what the driver holds, so other code must
 * not change these samplers or their bindings.
 */
#include "platform/gfx/state/gl_samplers.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace platform::gfx {
namespace {

// From the anisotropic-filtering extension (core only from OpenGL 4.6).
constexpr GLenum kTextureMaxAnisotropy = 0x84FE;
constexpr GLenum kMaxTextureMaxAnisotropy = 0x84FF;

}  // namespace

GlSamplers::GlSamplers(const GlApi& gl) : gl_(gl) {
  gl_.GenSamplers(kStages, samplers_.data());
  for (uint32_t stage = 0; stage < kStages; ++stage) gl_.BindSampler(stage, samplers_[stage]);
  // Without the extension the query is an invalid enum and leaves the value alone.
  GLint limit = 0;
  gl_.GetIntegerv(kMaxTextureMaxAnisotropy, &limit);
  // Drains the whole error queue, so the failed query is not blamed on a later call; errors raised
  // earlier are dropped with it.
  while (gl_.GetError() != GL_NO_ERROR) {
  }
  anisotropyLimit_ = static_cast<float>(std::max(limit, 1));
}

GlSamplers::~GlSamplers() {
  // After Abandon the names are 0 and no OpenGL call is made here.
  if (samplers_[0]) gl_.DeleteSamplers(kStages, samplers_.data());
}

void GlSamplers::Apply(uint32_t stage, const GlSamplerParameters& wanted) {
  const GLuint sampler = samplers_[stage];
  const GlSamplerParameters& had = applied_[stage];
  // Until the first Update finishes, applied_ holds defaults that were never sent, so comparing
  // against it would skip needed calls.
  const bool all = !known_;
  if (all || wanted.minFilter != had.minFilter)
    gl_.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, wanted.minFilter);
  if (all || wanted.magFilter != had.magFilter)
    gl_.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, wanted.magFilter);
  if (all || wanted.wrapS != had.wrapS)
    gl_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wanted.wrapS);
  if (all || wanted.wrapT != had.wrapT)
    gl_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wanted.wrapT);
  if (all || wanted.wrapR != had.wrapR)
    gl_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wanted.wrapR);
  if (all || wanted.borderColor != had.borderColor) {
    auto channel = [&](int shift) {
      return static_cast<float>((wanted.borderColor >> shift) & 0xFF) / 255.0f;
    };
    // Direct3D packs ARGB and OpenGL wants RGBA: 0x80FF0000 becomes 1, 0, 0 and about 0.5.
    const float color[4] = {channel(16), channel(8), channel(0), channel(24)};
    gl_.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, color);
  }
  if (all || wanted.lodBias != had.lodBias)
    gl_.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, wanted.lodBias);
  if (all || wanted.minLod != had.minLod)
    gl_.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, wanted.minLod);
  if (anisotropyLimit_ > 1.0f && (all || wanted.maxAnisotropy != had.maxAnisotropy)) {
    gl_.SamplerParameterf(sampler, kTextureMaxAnisotropy,
                          std::min(wanted.maxAnisotropy, anisotropyLimit_));
  }
  // Keeps the requested anisotropy, not the capped one, so an over-limit request is not resent
  // each time.
  applied_[stage] = wanted;
}

void GlSamplers::Update(const DeviceStates& states) {
  if (!samplers_[0] || (known_ && states.samplerGeneration() == generation_)) return;
  for (uint32_t stage = 0; stage < kStages; ++stage) {
    GlSamplerParameters wanted = GlSampler(states.sampler(stage, D3DSAMP_MINFILTER),
                                           states.sampler(stage, D3DSAMP_MAGFILTER),
                                           states.sampler(stage, D3DSAMP_MIPFILTER),
                                           states.sampler(stage, D3DSAMP_ADDRESSU),
                                           states.sampler(stage, D3DSAMP_ADDRESSV),
                                           states.sampler(stage, D3DSAMP_ADDRESSW),
                                           states.sampler(stage, D3DSAMP_MAXANISOTROPY));
    wanted.borderColor = states.sampler(stage, D3DSAMP_BORDERCOLOR);
    // The bias is a float's bits; values that are no number count as none.
    const float bias = std::bit_cast<float>(states.sampler(stage, D3DSAMP_MIPMAPLODBIAS));
    wanted.lodBias = std::isfinite(bias) ? std::clamp(bias, -16.0f, 16.0f) : 0.0f;
    // MAXMIPLEVEL names the most detailed level allowed, hence a lower bound on the level of
    // detail.
    wanted.minLod = static_cast<float>(std::min<uint32_t>(
        states.sampler(stage, D3DSAMP_MAXMIPLEVEL), 16));
    Apply(stage, wanted);
  }
  generation_ = states.samplerGeneration();
  // Set after the loop because Apply reads known_ for each stage; set any earlier, later stages
  // would miss their first full upload.
  known_ = true;
}

}  // namespace platform::gfx
