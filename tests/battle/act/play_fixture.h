#pragma once
// Plays a batch of orders on the recording view under a fake clock: waits last their seconds of
// driven time, and every command is noted with the queue it ran in, its unit and the time its
// queue reached it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/recording_view.h"
#include "scene/driver/driver.h"
#include "scene/node/advancer.h"

namespace act_test {

struct played_t {
  std::string queue;  // "A", "B" or "root"
  std::string command;
  std::int32_t unit = 0;
  double start = 0.0;

  friend bool operator==(const played_t&, const played_t&) = default;
  friend std::ostream& operator<<(std::ostream& out, const played_t& played) {
    return out << "{" << played.queue << " " << played.command << " " << played.unit << " @" << played.start << "}";
  }
};

// A frame of 1/64 s keeps every time the tests use exact.
constexpr double kFrame = 1.0 / 64.0;

class timed_view_t : public velkor::Interface::recording_view_t {
 public:
  explicit timed_view_t(velkor::advancer::container_t& advancers) : recording_view_t(advancers) {
    on_played = [this](const velkor::Interface::played_command_t& command, const velkor::driver::node_t& node) {
      note(command.operation, command.serial, node);
    };
  }

  command_t wait_time(where_t& where, double seconds) override {
    return where.push(std::make_shared<wait_node_t>(*this, seconds));
  }

  void note(const std::string& command, std::int32_t unit, const velkor::driver::node_t& node) {
    played.push_back({queue_of(node), command, unit, now});
  }

  std::string queue_of(const velkor::driver::node_t& node) {
    const auto running = node.container.lock();
    if (running == first_driver().inner) return "A";
    if (running == second_driver().inner) return "B";
    return "root";
  }

  double now = 0.0;
  std::vector<played_t> played;

 private:
  class wait_node_t : public velkor::driver::node_t, public velkor::driver::has_on_drive_t {
   public:
    wait_node_t(timed_view_t& view, double seconds) : view_(view), seconds_(seconds) {}
    void on_drive() override {
      end_ = view_.now + seconds_;
      view_.note("wait_time", 0, *this);
    }
    bool on_frame() override {
      if (view_.now < end_) return false;
      finish();
      return true;
    }

   private:
    timed_view_t& view_;
    double seconds_;
    double end_ = 0.0;
  };
};

class PlayFixture : public ::testing::Test {
 protected:
  // Plays the batch at time 0, then drives frames until both queues are idle (at most `limit`
  // seconds); answers every command noted.
  const std::vector<played_t>& Play(const velkor::battle::act::orders_t& orders, double limit = 8.0) {
    velkor::battle::act::play_orders(&view, orders);
    Drive(limit);
    return view.played;
  }

  void Drive(double limit = 8.0) {
    while (view.now < limit) {
      view.now += kFrame;
      const bool first = view.first_driver().drive(kFrame);
      const bool second = view.second_driver().drive(kFrame);
      if (!first && !second) break;
    }
  }

  // A stopper that stands while `gate` lives.
  static std::shared_ptr<velkor::driver::stopper_t> GatedStopper(const std::shared_ptr<int>& gate) {
    return std::make_shared<velkor::driver::stopper_t>(std::vector<std::weak_ptr<void>>{std::weak_ptr<void>(gate)});
  }

  // Drives while `gate` lives, then lets it go: answers whether `command` ran only once it had.
  bool RanOnlyAfterTheGate(std::shared_ptr<int>& gate, const std::string& command, double held_for = 1.0) {
    Drive(held_for);
    const bool held = Only(command).empty();
    gate.reset();
    Drive(view.now + 2.0);
    return held && Only(command).size() == 1;
  }

  // The recorded commands of one operation, with their numbers and texts, in the order they ran.
  std::vector<velkor::Interface::played_command_t> Logged(const std::string& operation) const {
    std::vector<velkor::Interface::played_command_t> out;
    for (const velkor::Interface::played_command_t& command : view.play_log)
      if (command.operation == operation) out.push_back(command);
    return out;
  }

  // The noted commands of one kind.
  std::vector<played_t> Only(const std::string& command) const {
    std::vector<played_t> out;
    for (const played_t& played : view.played)
      if (played.command == command) out.push_back(played);
    return out;
  }

  velkor::advancer::container_t advancers;
  timed_view_t view{advancers};
};

}  // namespace act_test
