#pragma once
// The opacity last written into each model object's vertex alpha, one cell per object shared by
// all model holders that show it, so that they rewrite it only when the opacity changes.
#include <cstdint>
#include <memory>

class D3DObject;

namespace velkor::puppet {

// The live cell of the object, or a new one holding -1.
std::shared_ptr<std::int32_t> opacity_cell(const D3DObject* object);
// Forgets the object's entry when its cell has expired.
void forget_expired_opacity_cell(const D3DObject* object);

}  // namespace velkor::puppet
