/*
 * Places, draws and fades a model carried by the puppet. Both update() and render() draw with the
 * visibility the previous render() settled; render() then decides it anew and passes alpha and
 * flags to the model. A newly requested model is therefore first drawn one call later.
 */
#include "puppet/accessory.h"

#include <utility>

#include "model/instance/model.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "puppet/holder/load_puppet_model.h"

namespace velkor::puppet {

implement_t::accessory_t::accessory_t(std::uint32_t slot, const velkor::string_t& name,
                                      std::unique_ptr<locater_t> attach)
    : slot(slot), name(name), attach(std::move(attach)) {
  // The parameter has been moved from, so the test must read the member.
  if (this->attach) model = load_puppet_model(name.c_str(), 0, kPuppetMeshOptions);
}

implement_t::accessory_t::~accessory_t() {
  if (model != nullptr) model->Release();
}

void implement_t::accessory_t::position_and_draw() {
  if (model == nullptr || !attach) return;
  model->SetTransform(*attach->matrix());
  model->Draw(nullptr, 0.0);
  drawn = true;
}

void implement_t::accessory_t::update() {
  if (visible) position_and_draw();
}

void implement_t::accessory_t::render(std::uint32_t puppet_alpha) {
  if (visible) position_and_draw();
  if (model == nullptr) return;
  if (puppet_alpha == 0) {
    // The requests stay listed, so one still held can show the model again when alpha rises.
    visible = false;
  } else {
    drop_released_show_requests();
    visible = !show_requests.empty();
  }
  if (!visible) drawn = false;
  if (model->object != nullptr) {
    std::uint32_t alpha = visible ? puppet_alpha : 0;
    ForEachMeshContainer(model->object, model->object->rootFrame, &SetAlphaVisitor, &alpha);
  }
  model->flags &= ~(CModel::kFlagPassDrawn | CModel::kFlagVisible);
  if (visible) model->flags |= CModel::kFlagVisible;
  // A model that has just become visible was not drawn above, so it lacks this flag until a later
  // render().
  if (visible && drawn) model->flags |= CModel::kFlagPassDrawn;
}

// Held then released shrinks to held; released then held stays whole.
void implement_t::accessory_t::drop_released_show_requests() {
  while (!show_requests.empty() && show_requests.back().expired()) show_requests.pop_back();
}

}  // namespace velkor::puppet
