// The plain moment commands: releases, calls, sounds, script events, fast-forward blocks and the
// reset of every actor's move carry.
#include <string>

#include "battle_records/battle_links.h"
#include "device/sound/sound_play.h"
#include "interface/command/callback.h"
#include "interface/view/view_facade.h"
#include "scene/core/core.h"
#include "scene/core/has_adv.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {
namespace {

// Moment commands are built here in two forms: some are returned unplaced for the caller to put
// into a chain, while the overloads that take a place build the command and push it there.
// Fast-forward blocking depends on the battle's skip link, and the moment it is asked matters:
// block_boost asks while the command is built, observe when it runs. With no link set, the answer
// is false and boost blockers are added.
bool battle_skip_always() {
  const auto& skip = battle::battle_links().skip_always;
  return skip && skip();
}

void play_once(const char* name, float volume) {
  // The negated comparison rejects zero and negative volumes and also NaN, which a test for volume
  // <= 0 would let through.
  if (name == nullptr || *name == '\0' || !(volume > 0.0f)) return;
  sound::play(name, volume, 0.0f, nullptr);
}

}  // namespace

interface_t::command_t view_facade_t::release(const std::shared_ptr<void>& held) {
  return driver::make_node<release_t>(view, held);
}

// The caller's reference moves into the command. The overload taking a const reference copies it
// instead, so there the caller's own share still keeps the object alive afterwards.
interface_t::command_t view_facade_t::release(std::shared_ptr<void>&& held) {
  return driver::make_node<release_t>(view, std::move(held));
}

interface_t::command_t view_facade_t::release(where_t& where, std::shared_ptr<void> held) {
  return where.push(release(std::move(held)));
}

interface_t::command_t view_facade_t::discard_objects(std::vector<std::shared_ptr<void>>&& objects) {
  return driver::make_node<discard_t>(view, std::move(objects));
}

interface_t::command_t view_facade_t::discard_objects(where_t& where, std::vector<std::shared_ptr<void>> objects) {
  return where.push(discard_objects(std::move(objects)));
}

interface_t::command_t view_facade_t::block_boost(std::shared_ptr<void> object) {
  return block_boost(battle_skip_always(), std::move(object));
}

interface_t::command_t view_facade_t::block_boost(bool skip, std::shared_ptr<void> object) {
  // The command watches the object weakly and this function's own share ends with the call.
  // Someone else must own the object until the command runs, or the blocker is added with an
  // expired handle.
  return make_moment(view, [core = view->core, skip, watched = std::weak_ptr<void>(object)] {
    if (!skip) core->state->add_boost_blocker(watched);
  });
}

interface_t::command_t view_facade_t::observe(where_t& where, std::weak_ptr<void> handle) {
  return where.push(make_moment(view, [core = view->core, handle = std::move(handle)] {
    if (!battle_skip_always()) core->state->add_boost_blocker(handle);
  }));
}

interface_t::command_t view_facade_t::script_event(const basic_string_t<char>& name, std::function<void()> before,
                                                   std::function<void()> on_end) {
  return make_moment(
      view, [queue = view->script_events, name, before = std::move(before), on_end = std::move(on_end)] {
        // The callbacks are copied into the step, as the lambda's captures are const. Without a
        // script queue the event is dropped, and neither callback is run from here.
        if (queue != nullptr) queue->steps.push_back({basic_string_t<char>(), name, before, on_end});
      });
}

interface_t::command_t view_facade_t::call(std::function<void()> function) {
  return driver::make_node<callback_t>(view, std::move(function));
}

// Cue names are short: held as a standard string, a name fits the command itself.
interface_t::command_t view_facade_t::play_sound(const basic_string_t<char>& name, float volume) {
  return play_sound(name.c_str(), volume);
}

interface_t::command_t view_facade_t::play_sound(const char* name, float volume) {
  // Building a std::string from a null pointer is undefined, so null becomes an empty name, which
  // play_once then ignores. The copy also frees the caller from keeping its buffer alive.
  return make_moment(view, [name = std::string(name != nullptr ? name : ""), volume] {
    play_once(name.c_str(), volume);
  });
}

interface_t::command_t view_facade_t::reset_move_carry() {
  return make_moment(view, [owner = view] {
    // The actors are walked when the command runs, so those added after it was built are reset
    // too; empty entries are passed over.
    for (auto& [unit, actor] : owner->actors) {
      if (actor) actor->run_time = 0.0;
    }
  });
}

interface_t::command_t view_facade_t::callback(where_t& where, const char*, std::int32_t, std::vector<double>,
                                               std::function<void()> run) {
  // Only the function is used; the name, the number and the values have no effect on the command.
  return where.push(call(std::move(run)));
}

interface_t::command_t view_facade_t::sound(where_t& where, const char* cue) { return where.push(play_sound(cue, 1.0f)); }

}  // namespace velkor::Interface
