#pragma once
// Effect textures and models are made at the field's reduced size ("FieldReduce"): the texture
// divisor holds 2^FieldReduce for the scope and is 1 again after it.
class EffectTextureReduceScope {
 public:
  EffectTextureReduceScope();
  ~EffectTextureReduceScope();
  EffectTextureReduceScope(const EffectTextureReduceScope&) = delete;
  EffectTextureReduceScope& operator=(const EffectTextureReduceScope&) = delete;
};
