#pragma once
// The puppet object: the figure that the battle view shows for one unit or one effect. Its
// records of the puppet table are declared here and defined in table/.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vlib/text/basic_string.h"

namespace velkor::puppet {

class holder_t;
class locater_t;
class puppet_t;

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

  event_callback_t event_callback;
  const table_entry_t* entry = nullptr;
  std::unique_ptr<holder_t> main_holder;
  std::unique_ptr<accessory_list_t> accessories;
  std::unique_ptr<player_t> player;
  float base_scale;
  float horizontal_factor = 1.0f;
};

}  // namespace velkor::puppet
