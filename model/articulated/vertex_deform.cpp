/*
 * Reads the corner offsets of a deform key and blends two such keys. ParseVertexDeform fills eight
 * floats through ParseCorner, which negates y on the way; InterpolateVertexDeform reads both keys
 * and runs each float through Interpolate with one shared curve. A NaN in the first float marks a
 * deform that was not read, and ReadDeform turns that mark into an empty optional.
 */
#include "model/articulated/vertex_deform.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "model/articulated/interpolation.h"
#include "model/articulated/key_values.h"

namespace articulated {

namespace {

constexpr const char* kCornerNames[4] = {"LT", "RT", "LB", "RB"};

void ParseCorner(const any::CAny& corner, float& x, float& y) {
  if (corner.type() == any::CAny::array_type) {
    const any::CAny::array_t& values = corner.array();
    if (values.empty()) return;
    if (const std::optional<float> read = ReadReal(values[0])) x = *read;
    if (values.size() >= 2) {
      if (const std::optional<float> read = ReadReal(values[1])) y = -*read;
    }
  } else if (corner.type() == any::CAny::string_type) {
    const char* text = corner.string_value().c_str();
    char* rest = nullptr;
    // strtod leaves rest after the first number, so the text 3 5 gives x = 3 and y = -5. Text
    // without a number leaves rest at the start and gives 0 for both; a missing second number
    // gives y = 0.
    x = static_cast<float>(std::strtod(text, &rest));
    char* end = nullptr;
    const double second = std::strtod(rest, &end);
    y = end == rest ? 0.0f : -static_cast<float>(second);
  }
}

std::optional<SVertexDeform> ReadDeform(const any::CAny& value) {
  SVertexDeform deform = ParseVertexDeform(value);
  if (std::isnan(deform.offsets[0])) return std::nullopt;
  return deform;
}

}  // namespace

SVertexDeform::SVertexDeform() : offsets{} { offsets[0] = std::numeric_limits<float>::quiet_NaN(); }

bool SVertexDeform::AllZero() const {
  // NaN differs from 0, so an unread deform does not count as all zero.
  for (float offset : offsets) {
    if (offset != 0.0f) return false;
  }
  return true;
}

SVertexDeform ParseVertexDeform(const any::CAny& value) {
  SVertexDeform deform;
  if (value.type() != any::CAny::table_type) return deform;
  for (int i = 0; i < 4; ++i) ParseCorner(value.find_key(kCornerNames[i]), deform.offsets[2 * i], deform.offsets[2 * i + 1]);
  return deform;
}

std::optional<SVertexDeform> InterpolateVertexDeform(const SsKeyframe& key1, float t, const SsKeyframe& key2) {
  std::optional<SVertexDeform> from = ReadDeform(key1.value);
  const std::optional<SVertexDeform> to = ReadDeform(key2.value);
  if (!from || !to) return from ? from : to;
  const SsCurve curve = CurveBetween(key1, key2);
  for (size_t i = 0; i < from->offsets.size(); ++i)
    from->offsets[i] = Interpolate(key1.ipType, curve, t, from->offsets[i], to->offsets[i]);
  return from;
}

}  // namespace articulated
