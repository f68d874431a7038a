/*
 * Works off the queues of spaced voice lines, one queue per speaker. Each advance goes through the
 * speakers and plays lines from the front while the speaker's busy time has passed, then drops the
 * empty queues. The manager leaves once none remain, so callers must fetch it through instance
 * rather than keep a pointer.
 */
#include <memory>
#include <memory_resource>

#include "interface/speech/speak.h"
#include "interface/speech/speech_lines.h"
#include "platform/clock/elapsed_time.h"
#include "scene/core/core.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {
namespace {

// Weak, so this static does not keep a manager alive.
std::weak_ptr<speak_t>& live_manager() {
  static std::weak_ptr<speak_t> manager;
  return manager;
}

}  // namespace

speak_t* speak_t::current() {
  const std::shared_ptr<speak_t> manager = live_manager().lock();
  return manager && manager->owner != nullptr ? manager.get() : nullptr;
}

speak_t& speak_t::instance(core::core_t* core) {
  if (speak_t* manager = current()) return *manager;
  // A manager leaves when its queues empty and comes back with the next waiting line.
  auto made = std::allocate_shared<speak_t>(std::pmr::polymorphic_allocator<speak_t>(driver::node_pool()), core);
  core->advancers->insert(std::static_pointer_cast<advancer::node_t>(made));
  core->owned->attach(made);
  live_manager() = made;
  return *made;
}

void speak_t::advance(const inputter::state_t&) {
  for (auto& [speaker, queue] : queues) {
    // The busy time is read again for each entry: a line that played has just pushed it forward,
    // which ends the loop, while an entry that played nothing lets the next one try at once.
    while (!queue.empty() && GetElapsedTime() >= busy_until(speaker)) {
      // Taken out of the queue before it plays, because playing also speaks the follow-up, which
      // can reach these queues again.
      const entry_t entry = std::move(queue.front());
      queue.pop_front();
      play_group(core, entry.cues, entry.follow_ups);
    }
  }
  std::erase_if(queues, [](const auto& queue) { return queue.second.empty(); });
  if (queues.empty()) suicide();
}

}  // namespace velkor::Interface
