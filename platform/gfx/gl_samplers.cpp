/*
 * Mirrors the Direct3D sampler states of each texture stage in OpenGL sampler objects, one per
 * stage, which the constructor binds to the unit of the same number. Update does nothing while the
 * device's sampler generation equals the last one it handled; otherwise it translates every stage
 * and hands it to Apply. Apply sends just the parameters that differ from applied_, its record of
 * what the stage last received.
 */
#include "platform/gfx/gl_samplers.h"

#include <algorithm>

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
  // GL can hold more than one error flag, so this loops until none is left; a later GetError then
  // doesn't see the failure of this query.
  while (gl_.GetError() != GL_NO_ERROR) {
  }
  // A failed query leaves 0, which becomes 1.0 and stops Apply from ever sending anisotropy.
  anisotropyLimit_ = static_cast<float>(std::max(limit, 1));
}

GlSamplers::~GlSamplers() {
  if (samplers_[0]) gl_.DeleteSamplers(kStages, samplers_.data());
}

void GlSamplers::Apply(uint32_t stage, const GlSamplerParameters& wanted) {
  const GLuint sampler = samplers_[stage];
  const GlSamplerParameters& had = applied_[stage];
  // Before the first full Update, applied_ says nothing about the real GL objects, so no
  // comparison with it counts.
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
  // The record holds the requested value and the clamp happens on sending: with a limit of 8,
  // going from 16 to 12 sends 8 again.
  if (anisotropyLimit_ > 1.0f && (all || wanted.maxAnisotropy != had.maxAnisotropy)) {
    gl_.SamplerParameterf(sampler, kTextureMaxAnisotropy,
                          std::min(wanted.maxAnisotropy, anisotropyLimit_));
  }
  applied_[stage] = wanted;
}

void GlSamplers::Update(const DeviceStates& states) {
  if (!samplers_[0] || (known_ && states.samplerGeneration() == generation_)) return;
  for (uint32_t stage = 0; stage < kStages; ++stage) {
    Apply(stage, GlSampler(states.sampler(stage, D3DSAMP_MINFILTER),
                           states.sampler(stage, D3DSAMP_MAGFILTER),
                           states.sampler(stage, D3DSAMP_MIPFILTER),
                           states.sampler(stage, D3DSAMP_ADDRESSU),
                           states.sampler(stage, D3DSAMP_ADDRESSV),
                           states.sampler(stage, D3DSAMP_ADDRESSW),
                           states.sampler(stage, D3DSAMP_MAXANISOTROPY)));
  }
  generation_ = states.samplerGeneration();
  // Set only after the loop, because Apply reads it for each stage and the first pass must send
  // them all.
  known_ = true;
}

}  // namespace platform::gfx
