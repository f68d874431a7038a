#pragma once
// The player of the puppet's current motion, and the store of what the motion's events keep
// alive while it plays: both die when the next motion replaces the player.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

#include "puppet/implement.h"
#include "puppet/motion/motion_pool.h"

namespace velkor::puppet {

class event_t;

enum implement_t::plaied : std::int32_t {
  part_not_played = 0,
  part_played = 1,
  // The settled and random-start flags stay as they were.
  part_passed_over = 2,
};

struct implement_t::motion_store_t : motion_pooled_t {
  // Show requests of accessories watch these entries weakly.
  std::pmr::vector<std::shared_ptr<std::int32_t>> handles{motion_pool()};
  // The trail the motion samples: the newest begun.
  std::weak_ptr<locus_t> locus;
};

// Runs one motion's compiled timeline: fires each event once per play and hands each part to the
// puppet when its time comes. The parts and events belong to the motion, which outlives the player.
struct implement_t::player_t : motion_pooled_t {
  using plaied = implement_t::plaied;
  using callback_t = part_callback_t;

  player_t(const anime_inf_t& motion, std::int32_t direct, bool random_start, bool restart,
           std::weak_ptr<passive_t> watch, double minimum_length);

  // True when some part callback answered part_played. The callback may destroy the player when
  // it is told that the motion ended; nothing of the player is touched after that.
  bool advance(puppet_t* owner, implement_t& puppet, const callback_t& callback, double step);

  // Null for the end marker.
  std::pmr::vector<std::pair<double, const anime_part_t*>> parts{motion_pool()};
  std::size_t next_part = 0;
  std::pmr::vector<std::pair<double, const event_t*>> events{motion_pool()};
  std::size_t next_event = 0;
  double clock = 0.0;
  double end_time = 0.0;
  bool random_start;
  // Nothing but an end marker at infinity, or nothing at all, is left.
  bool settled = false;
  bool direct;
  std::weak_ptr<passive_t> watch;
  bool restart;
  std::unique_ptr<motion_store_t> store;

 private:
  bool only_endless_part_left() const;
};

}  // namespace velkor::puppet
