/*
 * Keeps one held model moving, turning and fading from frame to frame. update advances the
 * animation first and then turns the model, also when no model is held. A turned angle that is not
 * a number means that no direction has been taken over yet, so the next valid facing is adopted at
 * once. Opacity reaches the meshes through a cell shared per object, and the holder's own
 * reference to the model is given back in the destructor.
 */
#include "puppet/holder/model_holder.h"

#include <cmath>
#include <limits>

#include "model/instance/model.h"
#include "model/object/d3d_frame.h"
#include "model/object/mesh_container_walk.h"
#include "puppet/holder/opacity_cells.h"
#include "puppet/locater/frame_locater.h"

namespace velkor::puppet {

namespace {

// A tenth of a degree in radians; a smaller rest counts as arrived.
constexpr float kSnapAngle = 0.0017453292f;

// facing - turned, wrapped into [-pi, pi) after both are wrapped into [0, 2 pi).
float shortest_difference(float facing, float turned) {
  // Both wrapped angles lie within one full turn, so a single correction is enough. Facing 0.1 and
  // turned 6.2 give -6.1, which becomes about 0.18: the short way across zero.
  float difference = wrap_angle(facing) - wrap_angle(turned);
  if (difference >= kHalfTurn) difference -= 2.0f * kHalfTurn;
  if (difference < -kHalfTurn) difference += 2.0f * kHalfTurn;
  return difference;
}

}  // namespace

model_t::model_t(CModel* model, std::int32_t load_option, bool turn)
    : model_(model),
      load_option_(load_option),
      turned_angle_(std::numeric_limits<float>::quiet_NaN()),
      turn_rate_(turn ? 10.0f : 5.0f) {
  // start_motion drops the oldest record before it adds to a full list, so this room is never
  // outgrown.
  history_.reserve(kHistoryLength);
}

model_t::~model_t() {
  // The cell has to go first: if this was its last holder, the map's entry is expired by the time
  // it is checked below.
  opacity_cell_.reset();
  if (model_ == nullptr) return;
  if (model_->object) forget_expired_opacity_cell(model_->object);
  // Another holder may have put its own callback on the object since; only this holder's is
  // removed.
  if (model_->object && model_->object->eventUserData == this) {
    model_->object->eventCallback = nullptr;
    model_->object->eventUserData = nullptr;
  }
  model_->Release();
}

void model_t::collect_resources(resource_list_t& list) {
  if (model_ == nullptr) return;
  // This extra reference belongs to the list's pointer, whose deleter releases it, so the model
  // can outlive the holder.
  model_->AddRef();
  list.push_back(std::shared_ptr<CModel>(model_, [](CModel* model) { model->Release(); }));
}

void model_t::snap_direction() { turned_angle_ = std::numeric_limits<float>::quiet_NaN(); }

std::unique_ptr<locater_t> model_t::make_locater(std::weak_ptr<implement_t> owner, const char* name) {
  if (model_ == nullptr) return nullptr;
  return make_frame_locater(std::move(owner), model_->object, name);
}

void model_t::apply_opacity(CModel* drawn) {
  if (drawn == nullptr || drawn->object == nullptr) return;
  if (!opacity_cell_) opacity_cell_ = opacity_cell(drawn->object);
  // A new cell holds -1, which no opacity from 0 to 255 equals, so the first call writes the
  // alpha.
  if (*opacity_cell_ == static_cast<std::int32_t>(opacity_)) return;
  *opacity_cell_ = static_cast<std::int32_t>(opacity_);
  std::uint32_t alpha = opacity_;
  ForEachMeshContainer(drawn->object, drawn->object->rootFrame, &SetAlphaVisitor, &alpha);
  drawn->Draw(nullptr, 0.0);
}

void model_t::update(double dt) {
  if (model_ != nullptr) {
    // The flag is raised for this one Draw only; render reports through a different flag.
    model_->flags |= CModel::kFlagVisible;
    model_->Draw(nullptr, playing ? dt : 0.0);
    model_->flags &= ~CModel::kFlagVisible;
  }
  turn(dt);
}

// Exponential: a turn rate of 10 closes 10 x dt of the remaining angle per update.
void model_t::turn(double dt) {
  if (std::isnan(facing_angle)) return;
  if (std::isnan(turned_angle_)) {
    turned_angle_ = reported_angle_ = facing_angle;
    return;
  }
  if (turned_angle_ == facing_angle) return;
  const float difference = shortest_difference(facing_angle, turned_angle_);
  // With a rate of 10, a dt of 0.02 and 1.0 left to turn, this step adds 0.2.
  turned_angle_ += static_cast<float>(dt) * difference * turn_rate_;
  // Adding half a turn before wrapping and taking it off afterwards gives a signed rest. Facing
  // 0.001 and turned 6.2832 leave about 0.001, not almost a full turn.
  const float rest = wrap_angle(facing_angle - turned_angle_ + kHalfTurn) - kHalfTurn;
  if (std::fabs(rest) < kSnapAngle) {
    // Taking the exact facing ends the approach: the equality test above then returns early, and
    // place sees an unchanged angle.
    turned_angle_ = reported_angle_ = facing_angle;
  } else {
    reported_angle_ = turned_angle_;
  }
}

void model_t::render(const render_pass_t&, std::uint32_t alpha, const render_param_t&) {
  if (model_ == nullptr) return;
  // Nothing is drawn here; the pass only leaves its result in the model's flag.
  if (alpha > 0) {
    model_->flags |= CModel::kFlagPassDrawn;
  } else {
    model_->flags &= ~CModel::kFlagPassDrawn;
  }
}

}  // namespace velkor::puppet
