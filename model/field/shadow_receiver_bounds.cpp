#include "model/field/shadow_receiver_bounds.h"

#include <cfloat>

#include "model/field/field_shadow.h"

void ComputeShadowReceiverBox(SFieldShadow& shadow, CFieldMap*) {
  shadow.box_min = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  shadow.box_max = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}
