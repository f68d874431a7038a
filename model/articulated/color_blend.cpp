/*
 * Reads colour blends from key values, interpolates them between two keys and mixes an entry with
 * an ARGB base colour into a packed colour. InterpolateColorBlend parses both keys, brings the
 * second to the first one's target and interpolates just the entries that target uses. BlendColor
 * is BlendColorChannels followed by PackColor; the channels stay floats in red, green, blue, alpha
 * order until PackColor limits them to bytes.
 */
#include "model/articulated/color_blend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/articulated/interpolation.h"
#include "model/articulated/key_values.h"

namespace articulated {

namespace {

constexpr float kByteToUnit = 0.003921569f;
constexpr const char* kCornerNames[4] = {"LT", "RT", "LB", "RB"};

struct NamedNumber {
  const char* name;
  int number;
};

// An integer is taken as it is, clamped to the int range but not checked against the names.
// Anything else that is not a listed name leaves the field at its earlier value.
void ReadEnumMember(const any::CAny& value, const char* key, std::initializer_list<NamedNumber> names, int& field) {
  const any::CAny& member = value.find_key(key);
  if (member.type() == any::CAny::int_type) {
    field = static_cast<int>(std::clamp<int64_t>(member.int_value(), INT32_MIN, INT32_MAX));
    return;
  }
  if (member.type() != any::CAny::string_type) return;
  for (const NamedNumber& named : names) {
    if (member.string_value() == named.name) {
      field = named.number;
      return;
    }
  }
}

void ParseEntry(const any::CAny& table, SColorEntry& entry) {
  if (table.type() != any::CAny::table_type) return;
  ParseColor(table.find_key("rgba"), entry);
  if (const std::optional<float> rate = ReadReal(table.find_key("rate"))) entry.rate = *rate;
}

// An unknown target uses no entries, so InterpolateColorBlend then returns the first key's blend
// unchanged.
int EntryCount(int target) {
  if (target == kColorTargetWhole) return 1;
  if (target == kColorTargetVertex) return 4;
  return 0;
}

// key2 given key1's target: a whole colour on every corner, or the brightest of each channel.
void Reshape(SColorBlend& blend, int target) {
  if (blend.target == target) return;
  if (target == kColorTargetVertex && blend.target == kColorTargetWhole) {
    for (int i = 1; i < 4; ++i) blend.entries[i] = blend.entries[0];
  } else if (target == kColorTargetWhole && blend.target == kColorTargetVertex) {
    // Starts from zeros because the default entry is all ones, which would win over every channel
    // within 0 to 1. Channels are compared separately, so a red corner and a blue corner give
    // magenta.
    SColorEntry maximum{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (const SColorEntry& entry : blend.entries) {
      maximum.red = std::max(maximum.red, entry.red);
      maximum.green = std::max(maximum.green, entry.green);
      maximum.blue = std::max(maximum.blue, entry.blue);
      maximum.alpha = std::max(maximum.alpha, entry.alpha);
      maximum.rate = std::max(maximum.rate, entry.rate);
    }
    blend.entries[0] = maximum;
  }
}

uint8_t UnitToByte(float x) {
  if (x >= 1.0f) return 255;
  if (!(x > 0.0f)) return 0;  // NaN too
  // Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5, then 128.
  return static_cast<uint8_t>(static_cast<int>(x * 255.0f + 0.5f));
}

}  // namespace

void ParseColor(const any::CAny& value, SColorEntry& entry) {
  uint32_t argb = 0;
  if (value.type() == any::CAny::int_type) {
    argb = static_cast<uint32_t>(value.int_value());
  } else if (value.type() == any::CAny::uint_type) {
    argb = static_cast<uint32_t>(value.uint_value());
  } else if (value.type() == any::CAny::string_type) {
    // Text without hexadecimal digits reads as 0 and so sets transparent black, unlike a value of
    // another kind, which changes nothing. "80FF0000" gives red 1 and alpha 128 / 255, about 0.5.
    argb = static_cast<uint32_t>(std::strtoul(value.string_value().c_str(), nullptr, 16));
  } else {
    return;
  }
  entry.alpha = static_cast<float>((argb >> 24) & 0xFF) * kByteToUnit;
  entry.red = static_cast<float>((argb >> 16) & 0xFF) * kByteToUnit;
  entry.green = static_cast<float>((argb >> 8) & 0xFF) * kByteToUnit;
  entry.blue = static_cast<float>(argb & 0xFF) * kByteToUnit;
}

SColorBlend ParseColorBlend(const any::CAny& value) {
  SColorBlend blend;
  if (value.type() != any::CAny::table_type) return blend;
  ReadEnumMember(value, "target", {{"whole", kColorTargetWhole}, {"vertex", kColorTargetVertex}}, blend.target);
  ReadEnumMember(value, "blendType", {{"mix", kBlendMix}, {"add", kBlendAdd}, {"sub", kBlendSub}, {"mul", kBlendMul}},
                 blend.blendType);
  if (blend.target == kColorTargetWhole) {
    ParseEntry(value.find_key("color"), blend.entries[0]);
  } else if (blend.target == kColorTargetVertex) {
    for (int i = 0; i < 4; ++i) ParseEntry(value.find_key(kCornerNames[i]), blend.entries[i]);
  }
  return blend;
}

SColorBlend InterpolateColorBlend(const SsKeyframe& key1, float t, const SsKeyframe& key2) {
  // This is also the result: the first key's target and blend type hold for the whole span, and
  // just the entries are overwritten below.
  SColorBlend from = ParseColorBlend(key1.value);
  SColorBlend to = ParseColorBlend(key2.value);
  Reshape(to, from.target);
  const SsCurve curve = CurveBetween(key1, key2);
  const auto step = [&](float a, float b) { return Interpolate(key1.ipType, curve, t, a, b); };
  for (int i = 0; i < EntryCount(from.target); ++i) {
    SColorEntry& a = from.entries[i];
    const SColorEntry& b = to.entries[i];
    a = {step(a.red, b.red), step(a.green, b.green), step(a.blue, b.blue), step(a.alpha, b.alpha),
         step(a.rate, b.rate)};
  }
  return from;
}

std::array<float, 4> BlendColorChannels(const SColorEntry& entry, uint32_t base, int blend_type, float alpha) {
  const float base_channels[4] = {
      static_cast<float>((base >> 16) & 0xFF) / 255.0f, static_cast<float>((base >> 8) & 0xFF) / 255.0f,
      static_cast<float>(base & 0xFF) / 255.0f, static_cast<float>((base >> 24) & 0xFF) / 255.0f};
  const float k[4] = {entry.red * entry.rate, entry.green * entry.rate, entry.blue * entry.rate,
                      entry.alpha * entry.rate};
  std::array<float, 4> out{};
  for (int i = 0; i < 4; ++i) {
    switch (blend_type) {
      case kBlendAdd: out[i] = base_channels[i] + k[i]; break;
      case kBlendSub: out[i] = base_channels[i] - k[i]; break;
      // At rate 0 this gives 0, whereas the other three formulas then give back the base channel.
      case kBlendMul: out[i] = k[i] * base_channels[i]; break;
      // Mix, and any unlisted type. With rate 0.25, entry red 1 and base red 0.4 the result is
      // 0.25 + 0.75 x 0.4 = 0.55.
      default: out[i] = k[i] + (1.0f - entry.rate) * base_channels[i]; break;
    }
  }
  // Scaled before any clamping, so an added alpha of 1.5 at a scale of 0.5 comes out as 0.75, not
  // 0.5.
  out[3] *= alpha;
  return out;
}

uint32_t PackColor(const std::array<float, 4>& channels) {
  return (uint32_t{UnitToByte(channels[3])} << 24) | (uint32_t{UnitToByte(channels[0])} << 16) |
         (uint32_t{UnitToByte(channels[1])} << 8) | uint32_t{UnitToByte(channels[2])};
}

uint32_t BlendColor(const SColorEntry& entry, uint32_t base, int blend_type, float alpha) {
  return PackColor(BlendColorChannels(entry, base, blend_type, alpha));
}

}  // namespace articulated
