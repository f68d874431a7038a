/*
 * Keeps one parameter value as 32-bit words, converting typed input on the way in and back to
 * float on the way out. Setters compare with what is held and report whether anything changed, so
 * repeated values can be told from new ones. Textures bypass the words and are held as a
 * reference.
 */
#include "platform/gfx/effect/d3dx_effect_parameter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform::gfx {
namespace {

// Float to integer the way a shader constant conversion does it: truncation, with values
// outside the range held at its ends and NaN as 0.
int32_t TruncateToInt(float value) {
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // As a float this constant rounds to 2147483648, the first value that does not fit; the next
  // float down, 2147483520, still casts.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

EffectParameter::EffectParameter(const EffectParameterDefinition& definition)
    : definition_(&definition) {
  // A texture parameter keeps no words, so its size() stays 0.
  if (isTexture()) return;
  const uint32_t elements = std::max<uint32_t>(definition.elements, 1);
  // Sizing must come before SetFloats, which clamps to size(). A 4x4 matrix with 2 elements gets
  // 32 words, and components past a shorter initial list stay zero.
  words_.assign(static_cast<size_t>(elementSize()) * elements, 0);
  SetFloats(definition.initial.data(), static_cast<uint32_t>(definition.initial.size()));
}

uint32_t EffectParameter::FromFloat(float value) const {
  switch (definition_->type) {
    case EffectValueType::kInt:
      return static_cast<uint32_t>(TruncateToInt(value));
    case EffectValueType::kBool:
      // Any nonzero value is true, so 0.5 gives 1 here but truncates to 0 for an integer
      // parameter.
      return value != 0.0f ? 1 : 0;
    default:
      return std::bit_cast<uint32_t>(value);
  }
}

uint32_t EffectParameter::FromInt(int32_t value) const {
  switch (definition_->type) {
    case EffectValueType::kFloat:
      return std::bit_cast<uint32_t>(static_cast<float>(value));
    case EffectValueType::kBool:
      return value != 0 ? 1 : 0;
    default:
      return static_cast<uint32_t>(value);
  }
}

float EffectParameter::ToFloat(uint32_t word) const {
  switch (definition_->type) {
    case EffectValueType::kFloat:
      return std::bit_cast<float>(word);
    default:
      // Going through the signed type makes the word 0xFFFFFFFF read as -1; booleans come out as 0
      // or 1.
      return static_cast<float>(static_cast<int32_t>(word));
  }
}

ParameterWrite EffectParameter::Store(const uint32_t* words, uint32_t count) {
  // The comparison is on bits: 0.0 over -0.0 counts as a change, while a NaN with the same bits
  // does not.
  if (count == 0 || std::memcmp(words_.data(), words, size_t{count} * sizeof(uint32_t)) == 0)
    return ParameterWrite::kUnchanged;
  std::memcpy(words_.data(), words, size_t{count} * sizeof(uint32_t));
  return ParameterWrite::kChanged;
}

template <class Value, class Convert>
ParameterWrite EffectParameter::StoreConverted(const Value* values, uint32_t count,
                                               Convert convert) {
  if (isTexture()) return ParameterWrite::kRefused;
  count = std::min(count, size());
  ParameterWrite result = ParameterWrite::kUnchanged;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t word = convert(values[i]);
    if (words_[i] == word) continue;
    words_[i] = word;
    result = ParameterWrite::kChanged;
  }
  return result;
}

ParameterWrite EffectParameter::SetFloats(const float* values, uint32_t count) {
  // A float parameter keeps the bits as given.
  if (definition_->type == EffectValueType::kFloat)
    return Store(reinterpret_cast<const uint32_t*>(values), std::min(count, size()));
  return StoreConverted(values, count, [this](float value) { return FromFloat(value); });
}

ParameterWrite EffectParameter::SetInts(const int32_t* values, uint32_t count) {
  return StoreConverted(values, count, [this](int32_t value) { return FromInt(value); });
}

ParameterWrite EffectParameter::SetBools(const int32_t* values, uint32_t count) {
  // Reducing the input to 0 or 1 first makes an input of 5 store 1.0 in a float parameter, where
  // SetInts would store 5.0.
  return StoreConverted(values, count,
                        [this](int32_t value) { return FromInt(value != 0 ? 1 : 0); });
}

bool EffectParameter::Adopt(const EffectParameter& value) {
  bool changed = false;
  if (texture_.get() != value.texture_.get()) {
    texture_ = ComPtr<IDirect3DBaseTexture9>::Share(value.texture_.get());
    changed = true;
  }
  // The shorter of the two word lists bounds the copy, and two texture parameters give 0 bytes,
  // leaving just the reference to compare.
  const size_t bytes = std::min(words_.size(), value.words_.size()) * sizeof(uint32_t);
  if (bytes == 0 || std::memcmp(words_.data(), value.words_.data(), bytes) == 0) return changed;
  std::memcpy(words_.data(), value.words_.data(), bytes);
  return true;
}

void EffectParameter::Take(const EffectParameter& value) {
  if (texture_.get() != value.texture_.get()) texture_ = ComPtr<IDirect3DBaseTexture9>::Share(value.texture_.get());
  const size_t bytes = std::min(words_.size(), value.words_.size()) * sizeof(uint32_t);
  if (bytes != 0) std::memcpy(words_.data(), value.words_.data(), bytes);
}

ParameterWrite EffectParameter::SetBytes(const void* data, uint32_t bytes) {
  if (isTexture()) {
    if (bytes != sizeof(IDirect3DBaseTexture9*)) return ParameterWrite::kRefused;
    IDirect3DBaseTexture9* texture = nullptr;
    std::memcpy(&texture, data, sizeof texture);
    return SetTexture(texture);
  }
  // Too much data is refused whole, unlike in the typed setters, which drop the excess; less data
  // leaves the remaining words as they were.
  if (bytes > size() * sizeof(uint32_t)) return ParameterWrite::kRefused;
  if (bytes == 0 || std::memcmp(words_.data(), data, bytes) == 0) return ParameterWrite::kUnchanged;
  std::memcpy(words_.data(), data, bytes);
  return ParameterWrite::kChanged;
}

ParameterWrite EffectParameter::SetTexture(IDirect3DBaseTexture9* texture) {
  if (!isTexture()) return ParameterWrite::kRefused;
  if (texture_.get() == texture) return ParameterWrite::kUnchanged;
  texture_ = ComPtr<IDirect3DBaseTexture9>::Share(texture);
  return ParameterWrite::kChanged;
}

bool EffectParameter::GetFloats(float* values, uint32_t count) const {
  if (isTexture()) return false;
  for (uint32_t i = 0; i < count; ++i) values[i] = i < size() ? ToFloat(words_[i]) : 0.0f;
  return true;
}

}  // namespace platform::gfx
