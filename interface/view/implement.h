#pragma once
// The battle view state: the two command queues battle code pushes presentation into, the
// registry of actors with a two-entry lookup cache, the residua of erased actors, the camera
// regard and the race puppet cache. It advances after every other node of a frame, so the camera
// follows where the actors stood at the end of it. Battle code reaches it only through the facade.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "interface/actor/actor.h"
#include "interface/view/cockpit_links.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"

namespace velkor::core {
class core_t;
class has_3d_t;
class has_adv_t;
}  // namespace velkor::core
namespace velkor::driver {
class container_t;
}
namespace velkor::battle {
class system_t;
}
namespace velkor::puppet {
class puppet_t;
}

namespace velkor::Interface {

class interface_t;
class cockpit_t;
struct actor_init_t;

// A hidden figure of a race and its opacity factor.
using race_puppet_t = std::pair<std::shared_ptr<puppet::puppet_t>, std::shared_ptr<double>>;

inline constexpr std::int32_t view_advance_key = 0x7ffffffd;
inline constexpr std::int32_t first_queue_key = static_cast<std::int32_t>(0x80000002u);
inline constexpr std::int32_t second_queue_key = static_cast<std::int32_t>(0x80000003u);

class implement_t : public advancer::node_t {
 public:
  // What the battle hands the view as it is made. The display record is the battle itself.
  struct links_t {
    core::core_t* core = nullptr;
    core::has_3d_t* scene = nullptr;
    core::has_adv_t* script_events = nullptr;
    battle::system_t* display = nullptr;
  };

  struct cache_entry_t {
    std::int32_t id = 0;
    std::weak_ptr<actor_t> actor;
  };

  // Makes the view state with its two queues and enters it, last, into the core's advancers.
  static std::shared_ptr<implement_t> create(const links_t& links, interface_t* facade);
  implement_t(const links_t& links, interface_t* facade);
  ~implement_t();

  // Runs the camera regard step.
  void advance(const inputter::state_t& state) override;

  std::shared_ptr<actor_t> find_actor(std::int32_t id);
  action_informer_t* find_informer(std::int32_t id);

  // Actors: made, registered and erased (a residuum stays under the unit's id).
  std::shared_ptr<actor_t> add_actor(std::shared_ptr<actor_init_t> init);
  // The actor keeps the running time stop's holder, if one lives.
  void join_time_stop(actor_t& actor);
  void erase_actor(std::int32_t unit);
  // The unit's actor's display point; a point of three NaN when it has no actor.
  const D3DXVECTOR3& display_point(std::int32_t unit);

  // Race figures: a hidden probe, the cache of one per race, and the cache filled ahead.
  std::shared_ptr<race_puppet_t> probe_puppet(std::int32_t race);
  std::shared_ptr<race_puppet_t>& puppet(std::int32_t race);
  void preload_puppets(const std::vector<std::int32_t>& races);
  // Reads the records of every listed effect id the view has not loaded yet.
  void preload_effects(const std::vector<std::int32_t>& effects);

  // The camera regard: its target, whether it follows, one follow step, the spotlight offset.
  void regard(std::int32_t unit);
  bool is_regarding() const;
  void update_regard();
  D3DXVECTOR2 focus_offset() const;

  core::core_t* core;
  core::has_3d_t* scene;
  core::has_adv_t* script_events;
  battle::system_t* display;
  std::shared_ptr<driver::container_t> first_queue;
  std::shared_ptr<driver::container_t> second_queue;
  std::shared_ptr<cockpit_t> cockpit;
  // What the actors and figures ask of the head-up display; the cockpit answers.
  std::shared_ptr<cockpit_links_t> cockpit_links;
  std::shared_ptr<residua_t> residua_owned;
  interface_t* facade;
  driver::container_t* first;
  driver::container_t* second;
  cockpit_t* cockpit_ptr;
  cockpit_links_t* cockpit_links_ptr;

  // The units whose floor markers were revealed, and their save form.
  std::set<std::int32_t> revealed;
  std::int32_t set_valid = 0;
  std::vector<std::uint8_t> marker_record;
  std::int32_t record_valid = 0;
  std::int32_t display_flags = 0;

  residua_t* residua;
  std::map<std::int32_t, std::shared_ptr<actor_t>> actors;
  // Moves on every add and erase of `actors`; the radar rebuilds its list when it moved.
  std::uint32_t actors_version = 0;
  cache_entry_t cache[2];

  std::weak_ptr<actor_t> focus_actor;
  // 0 undecided, 1 the camera was already on the target, -1 it travels to it.
  std::int32_t regard_state = 0;
  bool lead_active = false;
  float lead_offset[3] = {0.0f, 0.0f, 0.0f};
  float last_target_position[3] = {0.0f, 0.0f, 0.0f};
  std::weak_ptr<actor_t> regard_target;
  // While any of these lives the camera does not follow.
  std::vector<std::weak_ptr<void>> regard_holds;
  std::unique_ptr<std::map<std::int32_t, std::shared_ptr<race_puppet_t>>> puppet_cache;
  // The effect ids loaded ahead of their first play.
  std::set<std::int32_t> effect_cache;
  // Per unit, oldest first, the motions that plain motion commands started and no hurt end has
  // ended yet; the actor's keep list holds them.
  std::map<std::int32_t, std::deque<std::weak_ptr<const void>>> plain_motions;
  bool radar_revealed = false;
  // The floor's map-reveal flag the radar map was last shown for.
  bool radar_map_revealed = false;
  // The marker mode (as a whole word) the floor's detection marks were last applied for.
  bool floor_marks_applied = false;
  // The newest time stop's holder; an actor made while it lives joins the stop.
  std::weak_ptr<const void> time_stop;
  // First angle, second angle, distance, first and second perspective value.
  bool view_overrides[5] = {false, false, false, false, false};
};

}  // namespace velkor::Interface
