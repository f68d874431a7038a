// The shape builders: a grid whose vertex rows run down a sphere or along a tube, with the
// texture's u around the shape (starting at -z) and its v from top to bottom.
#include <cmath>

#include "effect/model/model_mesh.h"

namespace efEffect {
namespace {

constexpr float kShapeHalfPi = 1.57079633f;
constexpr float kShapeTwoPi = 6.28318531f;

float AroundAngle(float u) { return u * kShapeTwoPi - kShapeHalfPi; }

}  // namespace

bool C3DModel::CreateSphere(uint32_t slices, uint32_t rows, float polarFrom, float polarTo) {
  if (!CreateGrid(slices, rows)) return false;
  const uint32_t fill = colour;
  return WriteRows([&](uint32_t row, SModelVertex* vertex, uint32_t count) {
    const float v = static_cast<float>(row) / static_cast<float>(rows);
    const float theta = polarFrom + kShapeHalfPi + v * (polarTo - polarFrom);
    for (uint32_t j = 0; j < count; ++j, ++vertex) {
      const float u = static_cast<float>(j) / static_cast<float>(slices);
      const float alpha = AroundAngle(u);
      *vertex = {std::cos(alpha) * std::cos(theta), std::sin(theta), std::sin(alpha) * std::cos(theta),
                 fill, u, v};
    }
  });
}

bool C3DModel::CreateCylinder(uint32_t slices, float topRadius, float bottomRadius) {
  if (!CreateGrid(slices, 1)) return false;
  const uint32_t fill = colour;
  return WriteRows([&](uint32_t row, SModelVertex* vertex, uint32_t count) {
    const float v = static_cast<float>(row);
    const float radius = topRadius + v * (bottomRadius - topRadius);
    for (uint32_t j = 0; j < count; ++j, ++vertex) {
      const float u = static_cast<float>(j) / static_cast<float>(slices);
      const float alpha = AroundAngle(u);
      *vertex = {std::cos(alpha) * radius, 1.0f - v, std::sin(alpha) * radius, fill, u, v};
    }
  });
}

}  // namespace efEffect
