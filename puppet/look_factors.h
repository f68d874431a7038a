#pragma once
// How a puppet combines the live values of its factor lists each frame. Each function drops the
// expired entries, and the whole list once none is left.
#include <memory>

#include "platform/gfx/math/d3dx_color.h"
#include "puppet/factor_list.h"

namespace velkor::puppet {

// The product of the live values; 1 when none lives.
float combine_alpha(std::unique_ptr<factor_list_t<double>>& list);
float combine_brightness(std::unique_ptr<factor_list_t<float>>& list);
// Red, green and blue the minima, alpha the product, converted as D3DXCOLOR converts;
// 0xffffffff when none lives.
D3DCOLOR combine_colours(std::unique_ptr<factor_list_t<D3DXCOLOR>>& list);

}  // namespace velkor::puppet
