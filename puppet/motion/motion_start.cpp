// Starting a puppet's motion, handing its parts to the main holder, playing a motion directly,
// and what follows the end of a motion.
#include <cmath>
#include <memory>

#include "puppet/motion/holder_motions.h"
#include "puppet/motion/motion_face.h"
#include "puppet/motion/passive.h"
#include "puppet/motion/play_result.h"
#include "puppet/player.h"

namespace velkor::puppet {

bool implement_t::start_anime(const anime_inf_t& motion, std::int32_t face, std::int32_t face_hold) {
  if (face_controller &&
      (face != face_controller->motion_face() || (face_hold != 0) != face_controller->face_hold())) {
    face_controller->set_motion_face(face, face_hold != 0);
  }
  motion_scale_override = motion.P;
  const float base = std::isnan(motion_scale_override) ? base_display_scale : motion_scale_override;
  if (base != effective_base_scale) {
    effective_base_scale = base;
    recompute_scale();
  }
  if (!player) return false;
  return player->advance(owner, *this, part_callback(), 0.0);
}

implement_t::part_callback_t implement_t::part_callback() {
  return [this](const anime_part_t* part) { return play_part(part); };
}

implement_t::plaied implement_t::play_part(const anime_part_t* part) {
  if (part == nullptr) {
    if (player && player->direct) {
      update_passive(false);
    } else if (player && player->restart) {
      if (!starting_passive_) update_passive(true);
    } else {
      player.reset();
      if (holder_motions != nullptr) holder_motions->stop();
    }
    return part_not_played;
  }
  if (!(part->flags & anime_part_t::name_flag)) {
    if (holder_motions != nullptr) holder_motions->stop();
    return part_played;
  }
  if (holder_motions == nullptr) return part_not_played;
  const bool has_offset = (part->flags & anime_part_t::offset_flag) != 0;
  bool accepted;
  if (part->flags & anime_part_t::count_flag) {
    accepted = holder_motions->play_repeat(part->name, has_offset ? part->offset : 0.0, part->count());
  } else if (has_offset) {
    accepted = holder_motions->play_at(part->name, part->offset);
  } else {
    accepted = holder_motions->play(part->name, player && player->random_start);
  }
  return accepted ? part_played : part_not_played;
}

play_result_t implement_t::play(const velkor::string_t& name, std::int32_t face, std::int32_t face_hold,
                                std::int32_t /*flag*/, double minimum_length) {
  const anime_inf_t& motion = get_anime_inf(name, false);
  player = std::make_unique<player_t>(motion, 1, false, false, std::weak_ptr<passive_t>(), minimum_length);
  // The passive motion's player is gone, so whatever selection follows (after a failed start, or
  // at the end of this motion, even one that ends as it starts) starts a passive motion afresh.
  current_passive.reset();
  const bool started = start_anime(motion, face, face_hold);
  if (!started) update_passive(false);
  return {started, &motion.marks};
}

void implement_t::advance_motion(double step) {
  if (player) player->advance(owner, *this, part_callback(), step);
  if (!passives_dirty && !(player && player->direct) && !passives.empty() && passives.front().expired()) {
    update_passive(false);
  }
}

}  // namespace velkor::puppet
