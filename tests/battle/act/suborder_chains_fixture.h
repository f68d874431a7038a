#pragma once
// Suborders run on an action's two chains of the recording view, whose start nodes finish when
// Start() is called: every command then plays at once behind its wait. Moment i is at
// 1 + i / 2 seconds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/act/timing.h"
#include "battle/core/recording_view.h"
#include "scene/node/advancer.h"

namespace act_test {

class SuborderChainsTest : public testing::Test {
 protected:
  SuborderChainsTest() {
    for (std::size_t i = 0; i < timing.moments.size(); ++i) timing.moments[i] = 1.0 + 0.5 * static_cast<double>(i);
  }

  template <class Suborder>
  void Run(Suborder& suborder) {
    suborder.run(&view, chains, timing);
  }
  void Start() {
    for (const auto& start : {first_start, second_start}) start->finish();
    for (int frame = 0; frame < 4; ++frame) {
      view.first_driver().drive(0.0);
      view.second_driver().drive(0.0);
    }
  }
  // Each played command but the waits, described with the last wait before it.
  template <class Describe>
  std::vector<std::string> PlayedAfterWaits(Describe describe) const {
    std::vector<std::string> out;
    double wait = -1.0;
    for (const velkor::Interface::played_command_t& command : view.play_log) {
      if (command.operation == "wait_time") {
        wait = command.numbers.at(0);
        continue;
      }
      out.push_back(describe(command, wait));
    }
    return out;
  }

  // Each played command but the waits: its operation, unit, numbers and text, and " @" the last wait
  // before it.
  std::vector<std::string> PlayedLines() const {
    return PlayedAfterWaits([](const velkor::Interface::played_command_t& command, double wait) {
      std::string line = command.operation + " " + std::to_string(command.serial);
      for (double number : command.numbers) line += " " + std::to_string(number);
      if (!command.text.empty()) line += " " + command.text;
      return line + " @" + std::to_string(wait);
    });
  }
  // New chains whose starts have not finished, and an empty play log.
  void Fresh() {
    view.play_log.clear();
    first_start = std::make_shared<velkor::driver::node_t>();
    second_start = std::make_shared<velkor::driver::node_t>();
    chains.first.anchors.clear();
    chains.second.anchors.clear();
    chains.first.start = view.first_driver().push(first_start);
    chains.second.start = view.second_driver().push(second_start);
  }

  velkor::advancer::container_t advancers;
  velkor::Interface::recording_view_t view{advancers};
  std::shared_ptr<velkor::driver::node_t> first_start = std::make_shared<velkor::driver::node_t>();
  std::shared_ptr<velkor::driver::node_t> second_start = std::make_shared<velkor::driver::node_t>();
  velkor::battle::act::anchor_pair_t chains{{&view, view.first_driver().push(first_start)},
                                            {&view, view.second_driver().push(second_start)}};
  velkor::battle::act::timing_t timing;
};

}  // namespace act_test
