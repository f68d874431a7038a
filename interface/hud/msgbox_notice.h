#pragma once
// The notice box: a multi-line text with inline icons in the middle of the screen, closed by
// confirm or cancel anywhere in it, after which the caller's callback runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interface/hud/msgbox_menu.h"
#include "scene/node/advancer.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"
#include "vlib/text/basic_string.h"

namespace velkor::Interface {

class notice_msgbox_t : public suicider::node_t,
                        public suicider::has_on_suicide,
                        public has_menu_t,
                        public pre_shared::enable_pre_shared_from_this<notice_msgbox_t> {
 public:
  // `x_offset` moves the box by that fraction of 640 pixels (0 keeps it centred). An empty text
  // shows nothing and closes at the next frame, silently, still calling on_closed.
  static std::shared_ptr<notice_msgbox_t> create(core::core_t* core, const basic_string_t<char>& text,
                                                 std::function<void()> on_closed, float x_offset);

  notice_msgbox_t(std::weak_ptr<notice_msgbox_t> self, core::core_t* core, const basic_string_t<char>& text,
                  std::function<void()> on_closed, float x_offset);
  ~notice_msgbox_t() override;

  void on_suicide(bool forced) override;

  core::core_t* core;
  bool decided = false;
  std::function<void()> on_closed;

 private:
  void close_at_next_frame();

  std::shared_ptr<advancer::node_t> closer_;
};

// The rows of a notice text: split at LF, a CR ending a line dropped, nothing after a last LF.
std::vector<std::string> notice_lines(const std::string& text);

}  // namespace velkor::Interface
