/*
 * Answers placement queries from a model frame's combined matrix, read anew at each query so that
 * the point follows the frame. Every read first checks the weak owner, and falls back to identity
 * or neutral parts once it has expired. Results sit in per-query members, whose addresses are
 * returned.
 */
#include "puppet/locater/model_locater.h"

#include <utility>

#include "device/graphics/drawing/graphic_matrix.h"
#include "model/object/d3d_frame.h"

namespace velkor::puppet {

model_locater_t::model_locater_t(std::weak_ptr<const void> owner, const D3DFrame* frame)
    : owner_(std::move(owner)), frame_(frame) {}

const D3DXMATRIX& model_locater_t::current_matrix() const {
  // A reference into the frame itself, not a copy: what matrix() returns changes with the frame
  // and dies with it.
  if (alive() && frame_ != nullptr) return frame_->combined;
  return *velkor::graphic::identity_matrix();
}

const D3DXMATRIX* model_locater_t::matrix() { return &current_matrix(); }

const D3DXVECTOR3* model_locater_t::position() {
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVec3TransformCoord(&position_, &origin, &current_matrix());
  return &position_;
}

const D3DXVECTOR3* model_locater_t::direction() {
  const D3DXVECTOR3 forward(0.0f, 0.0f, -1.0f);
  // The result is not normalised: under a uniform scale of 2 the direction has length 2.
  D3DXVec3TransformNormal(&direction_, &forward, &current_matrix());
  return &direction_;
}

// Each query keeps only its own part, so the answers of the others stay as they were.
model_locater_t::parts_t model_locater_t::parts() {
  parts_t parts;
  decompose(&parts.scale, &parts.rotation, &parts.translation);
  return parts;
}

const D3DXVECTOR3* model_locater_t::scale() {
  scale_ = parts().scale;
  return &scale_;
}

const D3DXQUATERNION* model_locater_t::rotation() {
  rotation_ = parts().rotation;
  return &rotation_;
}

const D3DXVECTOR3* model_locater_t::translation() {
  translation_ = parts().translation;
  return &translation_;
}

// All three pointers must be valid, as the fallback writes each of them. A matrix that cannot be
// decomposed gives the same neutral parts as a lost owner.
bool model_locater_t::decompose(D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation) {
  if (alive() && frame_ != nullptr && SUCCEEDED(D3DXMatrixDecompose(scale, rotation, translation, &frame_->combined))) {
    return true;
  }
  *scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
  *rotation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
  *translation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return false;
}

std::unique_ptr<locater_t> model_locater_t::clone() const { return std::make_unique<model_locater_t>(*this); }

}  // namespace velkor::puppet
