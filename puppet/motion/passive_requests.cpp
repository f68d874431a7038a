// The passive motion requests of a puppet: the queue, newest first, kept in order of priority,
// and the selection of the request whose motion plays while no direct motion runs.
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "puppet/motion/holder_motions.h"
#include "puppet/motion/passive.h"
#include "puppet/player.h"
#include "vlib/buffered_stable_sort.h"

namespace velkor::puppet {
namespace {

using passive_t = implement_t::passive_t;
using passive_queue_t = std::deque<std::weak_ptr<passive_t>>;

constexpr std::int32_t basic_priority = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t stand_priority = basic_priority + 1;

// Equal priorities keep their queue order, so the newest of them comes first.
void sort_by_priority(passive_queue_t& queue) {
  std::erase_if(queue, [](const std::weak_ptr<passive_t>& request) { return request.expired(); });
  // Every new request sorts the queue: the buffer is kept from one sort to the next.
  static thread_local std::vector<std::weak_ptr<passive_t>> buffer;
  velkor::buffered_stable_sort_with(queue.begin(), queue.end(), buffer,
                                    [](const std::weak_ptr<passive_t>& a, const std::weak_ptr<passive_t>& b) {
                                      const auto first = a.lock();
                                      const auto second = b.lock();
                                      return first && second && first->priority > second->priority;
                                    });
  buffer.clear();
}

bool same_request(const passive_t& request, bool random_start, std::int32_t priority, const velkor::string_t& name) {
  return request.random_start == random_start && request.priority == priority && request.name == name;
}

// Equivalent requests would play the same motion the same way, so the selection keeps it running.
bool equivalent(const passive_t& a, const passive_t& b) {
  return a.restart == b.restart && a.face == b.face && (a.face_hold != 0) == (b.face_hold != 0) &&
         same_request(a, b.random_start, b.priority, b.name);
}

void forget(passive_queue_t& queue, const std::shared_ptr<passive_t>& request) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!it->owner_before(request) && !request.owner_before(*it)) {
      queue.erase(it);
      return;
    }
  }
}

}  // namespace

std::shared_ptr<implement_t::passive_t> implement_t::add_passive(const velkor::string_t& name, std::int32_t priority,
                                                                bool random_start, bool allow_duplicate,
                                                                std::int32_t face, std::int32_t face_hold) {
  if (name.empty()) return nullptr;
  if (!allow_duplicate) {
    for (const std::weak_ptr<passive_t>& queued : passives) {
      std::shared_ptr<passive_t> held = queued.lock();
      if (held && same_request(*held, random_start, priority, name)) return held;
    }
  }
  auto request = make_pooled<passive_t>();
  request->name = name;
  request->face = face;
  request->face_hold = face_hold;
  request->priority = priority;
  request->random_start = random_start;
  request->restart = random_start;
  passives.push_front(request);
  passives_dirty = true;
  if (!player || !player->direct) update_passive(false);
  return request;
}

void implement_t::add_standing_requests() {
  basic_request = add_passive("BASIC", basic_priority, true, false, -1, 0);
  stand_request = add_passive("STAND", stand_priority, true, false, -1, 0);
}

void implement_t::update_passive(bool force) {
  if (player) player->direct = false;
  if (passives_dirty) {
    passives_dirty = false;
    sort_by_priority(passives);
  }
  const std::shared_ptr<passive_t> current = current_passive.lock();
  // Every entry passed over leaves the queue, so the walk always looks at the front.
  while (!passives.empty()) {
    const std::shared_ptr<passive_t> request = passives.front().lock();
    if (!request) {
      passives.pop_front();
      continue;
    }
    if (current && !force && (request == current || equivalent(*request, *current))) return;
    const anime_inf_t& motion = get_anime_inf(request->name, true);
    player = std::make_unique<player_t>(motion, 0, request->random_start, request->restart, request, 0.0);
    const bool outer_start = std::exchange(starting_passive_, true);
    const bool started = start_anime(motion, request->face, request->face_hold);
    starting_passive_ = outer_start;
    if (started) {
      current_passive = request;
      return;
    }
    // What ran during the start (an event's callback) may have moved the queue.
    forget(passives, request);
  }
  player.reset();
  if (holder_motions != nullptr) holder_motions->stop();
  current_passive.reset();
}

}  // namespace velkor::puppet
