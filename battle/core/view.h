#pragma once
// The battle view as the battle core sees it: two command drivers and a root container through
// which all presentation runs, the actors of units, the battle log's message counter and the
// floor markers. The view widgets implement it; until then the recording view does.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scene/driver/driver.h"

class packed_node_t;
namespace velkor {
class tree_writer_t;
}

namespace velkor::Interface {

// A unit's on-screen actor: the records its unit hands it on every update.
struct actor_t {
  std::int32_t serial = 0;
  std::vector<std::shared_ptr<void>> attachments;
};

class interface_t {
 public:
  virtual ~interface_t() = default;

  virtual driver::container_t& first_driver() = 0;
  virtual driver::container_t& second_driver() = 0;
  virtual driver::container_t& root() = 0;

  virtual std::shared_ptr<actor_t> find_actor(std::int32_t serial) = 0;
  // The length of a motion of the unit's figure; 0 when absent.
  virtual double anime_time(std::int32_t serial, const char* motion) = 0;

  // The marker set of unit serials, saved under "marker".
  virtual void save_markers(tree_writer_t& document) = 0;
  virtual std::set<std::int32_t> restore_markers(const packed_node_t& document) = 0;
  std::set<std::int32_t> markers;
};

// The battle log's process-wide message counter.
std::uint64_t& battle_log_message_counter();

}  // namespace velkor::Interface
