#pragma once
// Attach points by frame name: the first frame of the model whose name ends with the asked text
// (case-insensitive), in the model object's search order.
#include <memory>

#include "puppet/locater/locater.h"

class D3DObject;

namespace velkor::puppet {

// None when there is no model, no name or no such frame.
std::unique_ptr<locater_t> make_frame_locater(std::weak_ptr<const void> owner, const D3DObject* model,
                                              const char* name);

}  // namespace velkor::puppet
