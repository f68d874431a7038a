#pragma once
// A live point of a puppet's figure: shadows, trails, accessories, smoke puffs and effects ask it
// every frame where the point is and how it is turned. Each answer stays valid until the next
// query of the same kind on the same attach point.
#include <memory>

#include "platform/gfx/math/d3dx_math.h"

namespace velkor::puppet {

class locater_t {
 public:
  virtual ~locater_t() = default;
  virtual const D3DXMATRIX* matrix() = 0;
  virtual const D3DXVECTOR3* position() = 0;
  virtual const D3DXVECTOR3* direction() = 0;
  virtual const D3DXVECTOR3* scale() = 0;
  virtual const D3DXQUATERNION* rotation() = 0;
  virtual const D3DXVECTOR3* translation() = 0;
  virtual bool decompose(D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation) = 0;
  virtual std::unique_ptr<locater_t> clone() const = 0;
};

}  // namespace velkor::puppet
