/*
 * Turns a frame name into an attach point by searching from the model's root frame, answering null
 * when any input or the frame is missing.
 */
#include "puppet/locater/frame_locater.h"

#include <utility>

#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"
#include "puppet/locater/model_locater.h"

namespace velkor::puppet {

std::unique_ptr<locater_t> make_frame_locater(std::weak_ptr<const void> owner, const D3DObject* model,
                                              const char* name) {
  if (model == nullptr || name == nullptr || *name == '\0') return nullptr;
  D3DXFRAME* frame = D3DObject::FindFrame(model->rootFrame, name);
  if (frame == nullptr) return nullptr;
  // The frame stays a bare pointer, so the owner must be whatever keeps the model alive.
  return std::make_unique<model_locater_t>(std::move(owner), static_cast<const D3DFrame*>(frame));
}

}  // namespace velkor::puppet
