#pragma once
// Emits motion parts of one action onto its two chains on the timed recording view and drives
// them: every command is noted with its chain, unit, numbers and the time its chain reached it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/anchor_chain.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/part.h"
#include "battle/act/runner.h"
#include "battle/act/timing.h"
#include "tests/battle/act/play_fixture.h"
#include "vlib/tree/value_cursor.h"

namespace act_test {

struct part_command_t {
  std::string queue;  // "A" first chain, "B" second chain
  std::string command;
  std::int32_t unit = 0;
  std::vector<double> numbers;
  std::string text;
  double start = 0.0;

  friend std::ostream& operator<<(std::ostream& out, const part_command_t& played) {
    out << "{" << played.queue << " " << played.command << " " << played.unit << " @" << played.start;
    for (const double number : played.numbers) out << " " << number;
    if (!played.text.empty()) out << " '" << played.text << "'";
    return out << "}";
  }
};

class PartFixture : public PlayFixture {
 protected:
  PartFixture() {
    view.on_played = [this](const velkor::Interface::played_command_t& command, const velkor::driver::node_t& node) {
      view.note(command.operation, command.serial, node);
      commands.push_back({view.queue_of(node), command.operation, command.serial, command.numbers, command.text,
                          view.now - origin_ - kFrame});
    };
    Restart();
  }

  // Fresh chains starting now, and no commands noted: for the next case of a table. Times are
  // noted from the chains' start, which their start nodes reach one frame after they are made.
  void Restart() {
    commands.clear();
    origin_ = view.now;
    chains = std::make_unique<velkor::battle::act::anchor_pair_t>(velkor::battle::act::anchor_pair_t{
        {&view, view.wait_time(view.first_driver(), 0.0)},
        {&view, view.wait_time(view.second_driver(), 0.0)},
    });
  }

  // A part made from its event's items (none: every item takes its default) and modifier bits.
  template <typename Part, typename... Modifiers>
  static Part MakePart(Modifiers... modifiers) {
    velkor::value_cursor_t items(nullptr);
    return Part(items, modifiers...);
  }
  // The same on the heap, for helpers that set fields before handing the part on.
  template <typename Part, typename... Modifiers>
  static std::unique_ptr<Part> NewPart(Modifiers... modifiers) {
    velkor::value_cursor_t items(nullptr);
    return std::make_unique<Part>(items, modifiers...);
  }

  // Hangs the part's commands at `time` as the motion's emit pass does, and drives both chains.
  void Emit(const velkor::battle::act::part_t& part, double time, bool has_object_motion = false) {
    namespace act = velkor::battle::act;
    const act::anchor_nodes_t nodes =
        time > 0.0 ? act::anchor_nodes_t{act::cached_wait_time(chains->first, time),
                                         act::cached_wait_time(chains->second, time)}
                   : act::anchor_nodes_t{chains->first.start, chains->second.start};
    part.emit(nodes, runner, action, time, timing, motion, has_object_motion);
    Drive();
  }

  void Plan(const velkor::battle::act::part_t& part, double time) { part.plan(runner, action, time, timing); }

  // The noted commands of one kind, in the order their chains reached them.
  std::vector<part_command_t> Commands(const std::string& command) const {
    std::vector<part_command_t> out;
    for (const part_command_t& played : commands)
      if (played.command == command) out.push_back(played);
    return out;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const part_command_t& played : commands)
      if (played.command != "wait_time") out.push_back(played.command);
    return out;
  }

  velkor::battle::act::runner_t runner{&view};
  std::unique_ptr<velkor::battle::act::anchor_pair_t> chains;
  velkor::battle::act::action_t action;
  velkor::battle::act::timing_t timing;
  velkor::battle::act::motion_t motion;
  std::vector<part_command_t> commands;

 private:
  double origin_ = 0.0;
};

}  // namespace act_test
