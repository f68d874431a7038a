/*
 * Folds one finished field load into the shared render state: feature bits are added, and the
 * water sums become a top, a point, a normal and the plane through them.
 */
#include "model/field/field_load_context.h"
#include "model/field/field_render_state.h"

void MergeFieldLoadIntoRenderState(const SFieldLoadContext& context) {
  SFieldRenderState& state = FieldRenderState();
  state.features |= context.flags | field_feature::kLoadOptional;
  if (context.water_count == 0) return;

  const auto count = static_cast<float>(context.water_count);
  // Only x and z are sums; y is already an extreme and is not divided.
  const D3DXVECTOR3 top(context.water_sum_a.x / count, context.water_sum_a.y, context.water_sum_a.z / count);
  const D3DXVECTOR3 point(context.water_sum_b.x / count, context.water_sum_b.y, context.water_sum_b.z / count);
  D3DXVECTOR3 normal;
  D3DXVec3Normalize(&normal, &context.water_normal);

  // A non-zero normal means water was merged before. Each further load weighs half: heights 0, 4
  // and 8 give 2, then 5.
  if (D3DXVec3LengthSq(&state.water_normal) > 0.0f) {
    state.water_top = (top + state.water_top) * 0.5f;
    state.water_point = (point + state.water_point) * 0.5f;
    state.water_normal = (normal + state.water_normal) * 0.5f;
    // The mean of two unit normals is shorter than 1; the sky's tilt takes it for a unit vector.
    D3DXVec3Normalize(&state.water_normal, &state.water_normal);
  } else {
    state.water_top = top;
    state.water_point = point;
    state.water_normal = normal;
  }
  D3DXPlaneFromPointNormal(&state.water_plane, &state.water_point, &state.water_normal);
}
