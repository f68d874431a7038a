/*
 * Returns true for each stage, so DrawLayer goes on to draw it.
 */
#include "scene3d/brannit/eff_field_object.h"

namespace brannit {

bool CEffFieldObj::OnLayer(int, uint32_t, int) { return true; }

}  // namespace brannit
