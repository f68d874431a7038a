/*
 * Delays loading a companion's figure until a menu has asked for it long enough. A new figure
 * registers itself with the system's advancers, counts its delay down in `advance`, calls the
 * installed loader at most once and then leaves the advancers. Menus hold the shared handle, while
 * the cache here holds weak ones and so keeps no figure alive.
 */
#include "camp/panel/valet_figure.h"

#include <utility>
#include <vector>

#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "device/input/input_application.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {
namespace {

constexpr float kFigureX = 1184.0f;
constexpr float kFigureY = 684.0f;

figure_loader_t& figure_loader() {
  static figure_loader_t loader;
  return loader;
}

std::vector<std::weak_ptr<valet_figure_t>>& figure_cache() {
  static std::vector<std::weak_ptr<valet_figure_t>> cache;
  return cache;
}

}  // namespace

void install_figure_loader(figure_loader_t loader) { figure_loader() = std::move(loader); }

// With a repeat delay of 0.5 s the wait is 0.6 s.
double figure_delay() {
  const DIApplication* input = DIApplication::Instance();
  const double repeat_delay = input != nullptr ? input->snapshot().repeat_delay : 0.5;
  return repeat_delay + 0.1;
}

valet_figure_t::valet_figure_t(std::weak_ptr<valet_figure_t> self, system_t& system, int32_t race)
    : self_(std::move(self)), system_(system), race_(race), delay_(figure_delay()) {
  // The handle shares ownership with `self_` but points at the node base. `self_` must therefore
  // already be lockable while the constructor runs.
  system.advancers->insert(std::shared_ptr<advancer::node_t>(self_.lock(), static_cast<advancer::node_t*>(this)));
}

// A delay at or below zero means the load was already tried, so it is left alone and the figure is
// not loaded again.
void valet_figure_t::restart_delay() {
  if (delay_ > 0.0) delay_ = figure_delay();
}

void valet_figure_t::advance(const inputter::state_t& state) {
  // Time passes only while the state is running, so a pause does not use up the wait.
  if (done_ || !state.running) return;
  delay_ -= state.elapsed;
  if (delay_ > 0.0) return;
  // Set before the load is tried: without a loader or interface the figure stays empty and is not
  // tried again.
  done_ = true;
  data::io_t* io = system_.io();
  if (figure_loader() && io != nullptr) {
    puppet_ = figure_loader()(system_, io->get_has_3d(), io->get_battle_view(), race_, D3DXVECTOR2{kFigureX, kFigureY},
                              io->get_config_real_81() * 0.4f);
  }
  system_.advancers->remove(this);
}

std::shared_ptr<valet_figure_t> show_figure(system_t& system, int32_t race) {
  return pre_shared::make<valet_figure_t>(system, race);
}

std::shared_ptr<valet_figure_t> find_or_show_figure(system_t& system, int32_t race) {
  if (race == 0) return nullptr;
  auto& cache = figure_cache();
  // Expired entries are dropped on the way; `erase` already yields the next position, hence no
  // increment.
  for (auto at = cache.begin(); at != cache.end();) {
    std::shared_ptr<valet_figure_t> figure = at->lock();
    if (!figure) {
      at = cache.erase(at);
      continue;
    }
    // The system is compared by address, so a figure made for another camp system is not reused.
    if (figure->race() == race && &figure->system() == &system) {
      figure->restart_delay();
      return figure;
    }
    ++at;
  }
  std::shared_ptr<valet_figure_t> made = show_figure(system, race);
  cache.push_back(made);
  return made;
}

}  // namespace velkor::camp
