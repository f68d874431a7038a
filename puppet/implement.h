#pragma once
// The puppet object: the figure that the battle view shows for one unit or one effect. Its
// records of the puppet table are declared here and defined in table/.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "vlib/text/basic_string.h"

namespace velkor::puppet {

class holder_motions_t;
class holder_t;
class locater_t;
class motion_face_t;
class puppet_t;
struct anime_part_t;
struct play_result_t;

class implement_t : public std::enable_shared_from_this<implement_t> {
 public:
  struct shared_t;
  struct table_entry_t;
  struct anime_inf_t;
  struct anime_source_t;
  struct locus_default_t;
  struct locus_param_t;
  struct face_table_t;
  struct face_animation_t;
  struct face_frame_t;
  struct player_t;
  struct motion_store_t;
  struct accessory_t;
  struct passive_t;

  // What the part callback answers the player (player_t::plaied, values in player.h).
  enum plaied : std::int32_t;
  // Called by the player with each part whose time has come, and with null once the motion ended.
  using part_callback_t = std::function<plaied(const anime_part_t*)>;

  // Told the code and value of a motion's callback events, with the puppet's handle.
  using event_callback_t = std::function<void(puppet_t*, std::int32_t, double)>;
  // Indexed by accessory slot; entries may be empty.
  using accessory_list_t = std::vector<std::shared_ptr<accessory_t>>;

  explicit implement_t(float base_scale);
  ~implement_t();
  implement_t(const implement_t&) = delete;
  implement_t& operator=(const implement_t&) = delete;

  // None for an empty name, without a main holder, or when the holder has no such frame.
  std::unique_ptr<locater_t> make_locater(const velkor::string_t& name);
  // The current player's store, made on first use; null without a current player.
  motion_store_t* motion_store();
  // Starts a trail along two attach points of the figure (owner -1) or of an accessory slot.
  void begin_locus(std::int32_t owner, std::shared_ptr<const locus_param_t> param);

  // The motion for a name, compiled; supplied and cached when the figure has none. Never fails.
  anime_inf_t& get_anime_inf(const velkor::string_t& name, bool loop);
  // The once-mode length of the motion, 0 when it has no parts.
  double anime_length(const velkor::string_t& name);

  // An empty name gives a handle to no request.
  std::shared_ptr<passive_t> add_passive(const velkor::string_t& name, std::int32_t priority, bool random_start,
                                         bool allow_duplicate, std::int32_t face, std::int32_t face_hold);
  // "BASIC" and "STAND", lowest of all, held for the puppet's whole life.
  void add_standing_requests();
  void update_passive(bool force);
  bool start_anime(const anime_inf_t& motion, std::int32_t face, std::int32_t face_hold);
  plaied play_part(const anime_part_t* part);
  part_callback_t part_callback();
  // Plays the motion once, ahead of the passive motions, for at least `minimum_length` seconds.
  play_result_t play(const velkor::string_t& name, std::int32_t face, std::int32_t face_hold, std::int32_t flag,
                     double minimum_length);
  // The motion side of one update step: the player, then the selection when the playing request went.
  void advance_motion(double step);

  void recompute_scale();

  puppet_t* owner = nullptr;
  event_callback_t event_callback;
  char category = 0;
  std::shared_ptr<shared_t> table;
  table_entry_t* entry = nullptr;
  std::unique_ptr<holder_t> main_holder;
  // The main holder's motion operations; without them no motion starts and lengths are 0.
  holder_motions_t* holder_motions = nullptr;
  std::unique_ptr<accessory_list_t> accessories;
  std::unique_ptr<motion_face_t> face_controller;
  std::unique_ptr<player_t> player;
  std::weak_ptr<passive_t> current_passive;
  std::deque<std::weak_ptr<passive_t>> passives;
  bool passives_dirty = false;
  float base_scale;
  float horizontal_factor = 1.0f;
  float display_scale = 1.0f;
  float effective_base_scale = 1.0f;
  float base_display_scale = 1.0f;
  float motion_scale_override = std::numeric_limits<float>::quiet_NaN();
  std::shared_ptr<passive_t> stand_request;
  std::shared_ptr<passive_t> basic_request;

 private:
  // Motions of a figure the table does not list are supplied into this entry.
  table_entry_t& motion_entry();
  std::unique_ptr<table_entry_t> unlisted_entry_;
  // Set while the selection starts a motion: a restarting motion that ends as it starts begins
  // again at the next step, not over and over within this one.
  bool starting_passive_ = false;
};

}  // namespace velkor::puppet
