#pragma once
// The value of one effect parameter: 32-bit words in its own type (float bits, integers, 0/1
// booleans), matrices row by row, array elements one after another; or a texture reference.
#include <cstdint>
#include <vector>

#include "platform/gfx/effect/d3dx_effect_definition.h"

namespace platform::gfx {

// What a setter did: refused the value, found it already held, or took a new one.
enum class ParameterWrite : uint8_t { kRefused, kUnchanged, kChanged };

class EffectParameter {
 public:
  explicit EffectParameter(const EffectParameterDefinition& definition);

  const EffectParameterDefinition& definition() const { return *definition_; }
  const char* name() const { return definition_->name; }
  bool isTexture() const { return definition_->type == EffectValueType::kTexture; }
  bool isMatrix() const { return definition_->rows == 4 && definition_->columns == 4; }
  // Components of one element and of the whole parameter.
  uint32_t elementSize() const { return uint32_t{definition_->rows} * definition_->columns; }
  uint32_t size() const { return static_cast<uint32_t>(words_.size()); }

  // Writes the first `count` components (no more than the parameter holds), converting to the
  // parameter's type. Refused for a texture parameter.
  ParameterWrite SetFloats(const float* values, uint32_t count);
  ParameterWrite SetInts(const int32_t* values, uint32_t count);
  ParameterWrite SetBools(const int32_t* values, uint32_t count);
  // Raw words in the parameter's own type; refused for more bytes than it holds. A texture
  // parameter takes exactly one texture pointer.
  ParameterWrite SetBytes(const void* data, uint32_t bytes);
  ParameterWrite SetTexture(IDirect3DBaseTexture9* texture);
  // The first `count` components as floats (0 past the end); false for a texture parameter.
  bool GetFloats(float* values, uint32_t count) const;
  // Takes the words and texture of `value`, a parameter of the same definition, in place;
  // true when any of them differed.
  bool Adopt(const EffectParameter& value);
  // The same for a value known to differ: nothing is compared.
  void Take(const EffectParameter& value);

  const std::vector<uint32_t>& words() const { return words_; }
  IDirect3DBaseTexture9* texture() const { return texture_.get(); }

 private:
  // Stores `count` words (no more than the parameter holds) unless they are the ones held.
  ParameterWrite Store(const uint32_t* words, uint32_t count);
  // Stores the first `count` values (no more than the parameter holds), each converted to a word,
  // that differ from those held. Refused for a texture parameter.
  template <class Value, class Convert>
  ParameterWrite StoreConverted(const Value* values, uint32_t count, Convert convert);
  uint32_t FromFloat(float value) const;
  uint32_t FromInt(int32_t value) const;
  float ToFloat(uint32_t word) const;

  const EffectParameterDefinition* definition_;
  std::vector<uint32_t> words_;
  ComPtr<IDirect3DBaseTexture9> texture_;
};

}  // namespace platform::gfx
