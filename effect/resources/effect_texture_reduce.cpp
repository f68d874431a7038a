/*
 * Sets the global texture divisor for a scope. The end writes 1, not the earlier value, so an
 * inner scope ends the reduction for an outer one.
 */
#include "effect/resources/effect_texture_reduce.h"

#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_render_links.h"

EffectTextureReduceScope::EffectTextureReduceScope() {
  g_TextureReduce = velkor::field::field_reduce_divisor();
}

EffectTextureReduceScope::~EffectTextureReduceScope() { g_TextureReduce = 1; }
