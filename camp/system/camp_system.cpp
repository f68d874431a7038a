/*
 * Builds the camp scene around a facility and takes it down again. The constructor lets the
 * facility make the side panels, hooks the process beneath and only then opens the facility, which
 * so finds both in place. Without a facility the panels stay null and nothing is hooked or opened.
 * After that the scene passes player switches on to its listeners and descriptions into the
 * caller's handle list.
 */
#include "camp/system/camp_system.h"

#include "camp/camp_io.h"
#include "camp/facility/facilitator.h"
#include "camp/menu/camp_node.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/panel/money_viewer.h"
#include "camp/panel/status_viewer.h"
#include "camp/system/process_advancer.h"
#include "camp/system/sysmenu_care.h"
#include "camp/weak_list.h"
#include "effect/effect_list.h"
#include "scene/links/scene_links.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "widget/list_menu.h"
#include "widget/screen_box.h"

namespace velkor::camp {

std::weak_ptr<system_t> current_system;

system_t::system_t(std::weak_ptr<system_t> self, std::shared_ptr<facilitator_t> facility,
                   std::shared_ptr<data::io_t> io)
    : core_t(self, nullptr, nullptr),
      io_(std::move(io)),
      io_ptr_(io_.get()),
      facility_(std::move(facility)),
      facility_ptr_(facility_.get()) {
  // Set before the facility makes its viewers and opens, because code that is not handed the
  // system looks here.
  current_system = self;
  widget::game_screen_flag = true;
  if (facility_ptr_ != nullptr) {
    status_viewer_ = facility_ptr_->make_status_viewer(*this);
    money_viewer_ = facility_ptr_->make_money_viewer(*this);
    balloon_viewer_ = facility_ptr_->make_balloon_viewer(*this);
  }
  overlay = true;
  widget::menu::default_outline_colour_setting = 0xff000000u;
  if (auto* camp_io = dynamic_cast<camp_io_t*>(io_ptr_)) camp_io->set_core(this);
  hook_process_beneath();
  // The object registers its listener when made and removes it when destroyed, so holding it here
  // ties the listener to the scene.
  kept.push_back(std::make_shared<sysmenu_care_t>());
  if (facility_ptr_ != nullptr) facility_ptr_->open(*this);
  // Keys already held when the camp opens do not count as new presses.
  scene_links::input().sync_key_state(scene_links::shell().paused());
}

system_t::~system_t() {
  running = false;
  if (effects_used) efEffect::ClearEffects();
  listeners_.clear();
  // The panels go before the facility that made them, and each raw pointer is cleared with its
  // owner so the accessors return null.
  balloon_viewer_.reset();
  money_viewer_.reset();
  status_viewer_.reset();
  facility_.reset();
  facility_ptr_ = nullptr;
  io_.reset();
  io_ptr_ = nullptr;
}

void system_t::hook_process_beneath() {
  if (facility_ptr_ == nullptr) return;
  std::shared_ptr<process_advancer_t> advancer;
  // The scenario choice wins: when it is set but no "Script" process exists, "Battle" is not tried
  // instead.
  if (facility_ptr_->hooks_scenario) {
    if (CProcess* script = FindProcessByName("Script")) advancer = std::make_shared<process_advancer_t>(script, true);
  } else if (!facility_ptr_->no_battle_hook) {
    if (CProcess* battle = FindProcessByName("Battle")) advancer = std::make_shared<process_advancer_t>(battle, false);
  }
  if (!advancer) return;
  advancers->insert(std::static_pointer_cast<advancer::node_t>(advancer));
  owned->attach(advancer);
}

void system_t::notify_switch_player(int value) {
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    // The lock keeps the listener alive during its call. One registered meanwhile goes to the end
    // of the list and is still told in this pass.
    if (std::shared_ptr<on_switch_player_t> listener = it->lock()) {
      listener->on_switch_player(value);
      ++it;
    } else {
      it = listeners_.erase(it);
    }
  }
}

void system_t::present_description(handle_list_t& held, description_t description) {
  // The caller's list decides how long the handles are kept; null ones are not stored.
  if (description.handle) held.push_back(std::move(description.handle));
  if (description.show_balloon && balloon_viewer_) {
    if (std::shared_ptr<void> shown = balloon_viewer_->show()) held.push_back(std::move(shown));
  }
}

void system_t::add_switch_listener(std::weak_ptr<on_switch_player_t> listener) {
  register_weak(listeners_, std::move(listener));
}

}  // namespace velkor::camp
