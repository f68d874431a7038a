/*
 * Makes puppets, ties each to a handle and passes the view's calls on to it. The handle holds a
 * shared reference to its puppet, and the puppet points back through `owner`, which the handle
 * clears as it dies, since the puppet may live on elsewhere. Registering hands the same shared
 * pointer to the core's advancers and the scene's render container. The forwarding methods need a
 * handle that holds a puppet.
 */
#include <cstdio>
#include <memory>
#include <utility>

#include "puppet/holder/holder.h"
#include "puppet/motion/motion_pool.h"
#include "puppet/motion/passive.h"
#include "puppet/player.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"

namespace velkor::puppet {

std::shared_ptr<puppet_t> puppet_t::create(core::has_3d_t* scene, char category, const velkor::string_t& name,
                                           float base_scale, bool turn, bool detached) {
  // The handle comes first because the puppet's constructor takes its address.
  std::shared_ptr<puppet_t> handle(new puppet_t());
  core::core_t* core = scene ? scene->core : nullptr;
  handle->adopt(std::make_shared<implement_t>(handle.get(), core, scene, category, name, base_scale, turn), scene,
                detached);
  return handle;
}

std::shared_ptr<puppet_t> puppet_t::create_effect(core::has_3d_t* scene, std::uint32_t id, bool own_mask,
                                                  std::int32_t parameter, float first_value, float second_value,
                                                  float base_scale, bool detached) {
  char name[32];
  // The id is printed as signed, so 4294967295 gives ".EFFECT_-1". The longest name,
  // ".EFFECT_-2147483648", has 19 characters and fits the buffer.
  std::snprintf(name, sizeof name, ".EFFECT_%d", static_cast<int>(id));
  std::shared_ptr<puppet_t> handle(new puppet_t());
  core::core_t* core = scene ? scene->core : nullptr;
  const implement_t::effect_arguments_t effect{id, own_mask, parameter, first_value, second_value};
  handle->adopt(std::make_shared<implement_t>(handle.get(), core, scene, 'E', name, base_scale, effect), scene,
                detached);
  return handle;
}

// A detached puppet, or one without a scene, isn't registered here; its holder moves it with
// update_and_place or registers it later with insert_into.
void puppet_t::adopt(std::shared_ptr<implement_t> made, core::has_3d_t* scene, bool detached) {
  shared_ = std::move(made);
  implement_ = shared_.get();
  if (!detached && scene != nullptr) insert_into(*scene);
}

puppet_t::~puppet_t() {
  // Clears the link only while it names this handle, so a puppet that has another owner keeps it.
  if (implement_ != nullptr && implement_->owner == this) implement_->owner = nullptr;
}

void puppet_t::insert_into(core::has_3d_t& scene) const {
  if (scene.core != nullptr && scene.core->advancers) scene.core->advancers->insert(shared_);
  if (scene.renders != nullptr) scene.renders->insert(shared_);
}

std::shared_ptr<puppet_t> puppet_t::duplicate() const {
  std::shared_ptr<implement_t> copy = implement_->duplicate();
  // A refused copy returns before a handle is made or anything is registered.
  if (!copy) return nullptr;
  std::shared_ptr<puppet_t> handle(new puppet_t());
  handle->shared_ = std::move(copy);
  handle->implement_ = handle->shared_.get();
  core::core_t* core = implement_->core;
  if (core != nullptr && core->advancers) core->advancers->insert(handle->shared_);
  if (implement_->host != nullptr && implement_->host->renders != nullptr) {
    implement_->host->renders->insert(handle->shared_);
  }
  // The new handle didn't exist while the puppet was copied, so the link back is set here. The
  // handle's destructor compares against it.
  handle->implement_->owner = handle.get();
  return handle;
}

void puppet_t::update_and_place(double seconds) {
  // Steps the holder, face, accessories and trails. The motion's clock stands still because
  // advance_motion, which advance calls before each update, isn't called here.
  implement_->update(seconds);
  implement_->place_and_draw(render::current_view.capture);
}

// Every call adds one more factor for place_and_draw to combine. The list is made on first use,
// and the returned pointer is the list's own entry rather than a copy of its value.
std::shared_ptr<double> puppet_t::push_alpha(double value) {
  auto shared = make_pooled<double>(value);
  if (!implement_->alpha_factors) implement_->alpha_factors = std::make_unique<factor_list_t<double>>();
  implement_->alpha_factors->values.push_back(shared);
  count_change(implement_->alpha_factors->changes);
  return shared;
}

std::shared_ptr<double> puppet_t::alpha_handle() {
  if (!own_alpha_) own_alpha_ = push_alpha(1.0);
  return own_alpha_;
}

void puppet_t::merge_colors(const std::vector<std::shared_ptr<D3DXCOLOR>>& colours) {
  merge_factors_into(implement_->colour_factors, colours);
}

void puppet_t::merge_factors(const std::vector<std::shared_ptr<float>>& factors) {
  merge_factors_into(implement_->brightness_factors, factors);
}

void puppet_t::set_render_callback(implement_t::render_callback_t callback) {
  // The puppet keeps the callback itself; the holder is given this handle and an empty second
  // argument. Without a main holder the callback is just stored.
  implement_->render_callback = std::move(callback);
  if (implement_->main_holder) implement_->main_holder->set_render_callback(this, {});
}

play_result_t puppet_t::play(const velkor::string_t& name, std::int32_t face, std::int32_t face_hold,
                             std::int32_t flag, double minimum_length) {
  return implement_->play(name, face, face_hold, flag, minimum_length);
}

double puppet_t::anime_length(const velkor::string_t& name) { return implement_->anime_length(name); }

std::shared_ptr<implement_t::passive_t> puppet_t::add_passive(const velkor::string_t& name, std::int32_t priority,
                                                              bool random_start, bool allow_duplicate,
                                                              std::int32_t face, std::int32_t face_hold) {
  return implement_->add_passive(name, priority, random_start, allow_duplicate, face, face_hold);
}

}  // namespace velkor::puppet
