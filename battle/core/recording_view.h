#pragma once
// The battle view until the view widgets exist: every command is a driver node that, when its
// driver reaches it, appends what it was asked to the play log and runs its callback. Actors
// that add-actor commands make are kept; motions last 0 seconds.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/view.h"

namespace velkor::advancer {
class container_t;
}

namespace velkor::Interface {

struct played_command_t {
  std::string queue;  // "A", "B" or "root"
  std::string operation;
  std::int32_t serial = 0;
  std::vector<double> numbers;
  std::string text;

  friend bool operator==(const played_command_t&, const played_command_t&) = default;
};

class recording_view_t : public interface_t {
 public:
  explicit recording_view_t(advancer::container_t& advancers);
  ~recording_view_t() override;

  driver::container_t& first_driver() override { return *first_; }
  driver::container_t& second_driver() override { return *second_; }
  driver::container_t& root() override { return *root_; }

  std::shared_ptr<actor_t> find_actor(std::int32_t serial) override;
  double anime_time(std::int32_t, const char*) override { return 0.0; }

  void save_markers(tree_writer_t& document) override;
  std::set<std::int32_t> restore_markers(const packed_node_t& document) override;

  // A command node for a queue ("A", "B", "root"); pushed by the caller or by `queue`.
  std::shared_ptr<driver::node_t> command(const char* queue, std::string operation, std::int32_t serial,
                                          std::vector<double> numbers = {}, std::string text = {},
                                          std::function<void()> callback = {});
  std::shared_ptr<driver::node_t> queue(const char* queue, std::string operation, std::int32_t serial,
                                        std::vector<double> numbers = {}, std::string text = {},
                                        std::function<void()> callback = {});
  // An order a builder would compose, recorded with its inputs at once.
  void record_order(std::string operation, std::int32_t serial, std::vector<double> numbers = {},
                    std::string text = {});
  // An add-actor command: makes and keeps the unit's actor when reached.
  std::shared_ptr<driver::node_t> add_actor(const char* queue, std::int32_t serial);

  std::vector<played_command_t> play_log;
  std::map<std::int32_t, std::shared_ptr<actor_t>> actors;

 private:
  driver::container_t& container_of(const char* queue);

  std::unique_ptr<driver::container_t> first_;
  std::unique_ptr<driver::container_t> second_;
  std::unique_ptr<driver::container_t> root_;
};

}  // namespace velkor::Interface
