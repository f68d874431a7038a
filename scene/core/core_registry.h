#pragma once
// The process-wide list of game-mode cores, most recently activated last, and the mouse-cursor
// management: the cursor hides when a mode starts (or its requests end) until the mouse moves 4
// pixels inside the picture; explicit requests override that while they are held.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "device/input/input_info.h"
#include "scene/node/frame_state.h"

namespace velkor::core {

class core_t;

using CSRTYPE = int;

struct cursor_requests_t {
  std::map<int, std::vector<std::weak_ptr<CSRTYPE>>> requests;
  float anchor_x;
  float anchor_y;
  bool anchor_set() const { return anchor_x == anchor_x; }  // NaN when unset
};

class registry_t {
 public:
  // False for null; moves the core to the end when it is registered.
  bool bring_to_front(const core_t* core);
  void add(std::weak_ptr<core_t> core);
  // The newest live core's mouse position and inside flag; without a core the system cursor's
  // pixel centre in client coordinates.
  std::pair<input_info::cursor_point_t, bool> cursor_position();
  // The request lasts while the returned value is held.
  std::shared_ptr<CSRTYPE> request_cursor(CSRTYPE type);
  void reset_cursor_requests();
  void update_cursor(const inputter::state_t& state);

  std::vector<std::weak_ptr<core_t>> cores;
  std::unique_ptr<cursor_requests_t> requests;
  int cursor_type = 0;
  bool requested = false;

 private:
  void apply(int type);
  void hide();
  void set_anchor(const input_info::cursor_point_t& point);
};

// Made at start-up; the first call creates it.
registry_t& registry();

}  // namespace velkor::core
