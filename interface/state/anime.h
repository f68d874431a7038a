#pragma once
// Motions asked of a unit's figure: by the actor motion table's kind, kept while a watched object
// lives, or by name. Either way the actor then keeps only the new motion's keep handle.
#include <cstdint>
#include <memory>
#include <utility>

#include "scene/holder/holders.h"
#include "vlib/text/basic_string.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

class actor_t;
struct motion_entry_t;

// Holds a motion played by kind until the watched object goes, then lets it go and leaves. The
// one motion is a member: a watched motion needs no list of its own.
class motion_watcher_t final : public general::detail::base_holder_t {
 public:
  motion_watcher_t(std::weak_ptr<void> watched, std::shared_ptr<void> motion)
      : watched(std::move(watched)), motion(std::move(motion)) {}

  void advance(const inputter::state_t& state) override;

  std::weak_ptr<void> watched;
  std::shared_ptr<void> motion;
};

// An empty motion name or an expired watch plays nothing.
void play_motion_kind(actor_t& actor, core::core_t* core, const motion_entry_t& motion, std::uint32_t kind,
                      const std::weak_ptr<const void>& watch, bool loop, const std::shared_ptr<const void>& keep);
void play_motion_named(actor_t& actor, const velkor::string_t& name, bool flag, const std::shared_ptr<const void>& keep,
                       std::int32_t first, std::int32_t second, double length);

}  // namespace velkor::Interface
