// The model holder's world matrix: scaled by (x, y, x), turned by its turned angle plus half a
// turn, tilted by the rotation about the horizontal axis at the pivot height, then moved.
#include <cmath>

#include "model/instance/model.h"
#include "puppet/holder/model_holder.h"

namespace velkor::puppet {

namespace {


// Not-a-number never equals.
bool same(float left, float right) { return left == right; }

}  // namespace

bool model_t::placement_changed(const placement_t& placement) const {
  return !same(last_.position.x, placement.position.x) || !same(last_.position.y, placement.position.y) ||
         !same(last_.position.z, placement.position.z) || !same(last_.size.x, placement.size.x) ||
         !same(last_.size.y, placement.size.y) || !same(last_.angle, turned_angle_) ||
         !same(last_.rotation, placement.rotation) || !same(last_.pivot, placement.pivot);
}

void model_t::build_world(const placement_t& placement) {
  D3DXMATRIX scaling, turning, world;
  D3DXMatrixScaling(&scaling, placement.size.x, placement.size.y, placement.size.x);
  // A facing that was never a number leaves the model at its reported angle.
  const float angle = std::isnan(turned_angle_) ? reported_angle_ : turned_angle_;
  const float yaw = angle + kHalfTurn;
  if (placement.rotation == 0.0f) {
    D3DXMatrixRotationYawPitchRoll(&turning, yaw, 0.0f, 0.0f);
    world = scaling * turning;
  } else {
    const float height = std::isnan(placement.pivot) ? 0.0f : placement.pivot * placement.size.y;
    D3DXMATRIX up, down;
    D3DXMatrixTranslation(&up, 0.0f, height, 0.0f);
    D3DXMatrixRotationYawPitchRoll(&turning, yaw, placement.rotation, 0.0f);
    D3DXMatrixTranslation(&down, 0.0f, -height, 0.0f);
    world = scaling * up * turning * down;
  }
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, placement.position.x, placement.position.y, placement.position.z);
  world = world * moved;
  model_->SetTransform(world);
  model_->Draw(nullptr, 0.0);
}

void model_t::place(const placement_t& placement) {
  opacity_ = placement.colour >> 24;
  if (model_ == nullptr) return;
  if (std::isnan(turned_angle_) && !std::isnan(facing_angle)) turned_angle_ = reported_angle_ = facing_angle;
  if (!placement_changed(placement)) return;
  last_.position = placement.position;
  last_.size = placement.size;
  last_.angle = turned_angle_;
  last_.rotation = placement.rotation;
  last_.pivot = placement.pivot;
  build_world(placement);
}

}  // namespace velkor::puppet
