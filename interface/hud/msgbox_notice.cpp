/*
 * Puts a multi-line text on screen as a menu box and tells the caller when it has closed. The
 * constructor turns the text into rows, hooks cancel and decide on the menu, shows the menu and
 * attaches the box to the core's owner list. Both hooks end in close_msgbox, and on_suicide then
 * plays the sound and runs the callback. An empty text takes a shorter path that makes no menu and
 * leaves the closing to an advancer.
 */
#include "interface/hud/msgbox_notice.h"

#include <cmath>
#include <utility>

#include "scene/core/core.h"
#include "widget/list_menu.h"

namespace velkor::Interface {
namespace {

constexpr int kNoticePlainRowFlags = 0x1a;
constexpr int kNoticeMarkedRowFlags = 0x41a;
constexpr float kNoticeOffsetUnit = 640.0f;

// Ends the empty notice one frame after it was made.
class empty_notice_closer_t final : public advancer::node_t {
 public:
  // The box holds this closer in closer_, so a strong pointer back to the box would keep both
  // alive in a cycle.
  explicit empty_notice_closer_t(std::weak_ptr<notice_msgbox_t> box) : box_(std::move(box)) {}
  void advance(const inputter::state_t&) override {
    if (const std::shared_ptr<notice_msgbox_t> box = box_.lock()) box->suicide();
  }

 private:
  std::weak_ptr<notice_msgbox_t> box_;
};

}  // namespace

// Blank lines inside the text are kept as empty rows: "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string> notice_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    std::string line = text.substr(start, end - start);
    if (line.size() > 1 && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // After a final LF start equals the size, so no empty row is added.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::shared_ptr<notice_msgbox_t> notice_msgbox_t::create(core::core_t* core, const basic_string_t<char>& text,
                                                         std::function<void()> on_closed, float x_offset) {
  return pre_shared::make<notice_msgbox_t>(core, text, std::move(on_closed), x_offset);
}

notice_msgbox_t::notice_msgbox_t(std::weak_ptr<notice_msgbox_t> self, core::core_t* core,
                                 const basic_string_t<char>& text, std::function<void()> on_closed, float x_offset)
    : pre_shared::enable_pre_shared_from_this<notice_msgbox_t>(std::move(self)),
      core(core),
      on_closed(std::move(on_closed)) {
  // Returning before a menu exists is what keeps on_suicide silent here: it plays a sound only
  // when menu is set.
  if (text.empty()) {
    close_at_next_frame();
    return;
  }
  menu = make_msgbox_menu();
  for (const std::string& line : notice_lines(std::string(text.c_str(), text.length()))) {
    // A lead byte of CP932 is never '+', so the first byte tells a single-byte plus sign.
    if (!line.empty() && line[0] == '+') {
      // The plus sign only selects the flags and is cut off: "+Fire" becomes the row "Fire".
      menu->add_row(2, line.substr(1), any::CAny(), msgbox_row_colour, kNoticeMarkedRowFlags);
    } else {
      menu->add_row(2, line, any::CAny(), msgbox_row_colour, kNoticePlainRowFlags);
    }
  }
  menu->pending_cursor = -1;
  menu->grid->decide_without_cell = 1;
  menu->grid->SetCursorAppearance(nullptr);
  // An offset of 0.25 adds 160 to x, and the sum is rounded to a whole number.
  if (x_offset != 0.0f) {
    const D3DXVECTOR2 at = menu->position();
    menu->set_position(D3DXVECTOR2(std::nearbyint(at.x + x_offset * kNoticeOffsetUnit), at.y));
  }
  // The menu may outlive the box by the rest of the input pass that closed it.
  const std::weak_ptr<notice_msgbox_t> weak = weak_this;
  menu->on_cancel = [weak](const inputter::state_t& state, const widget::menu::menu_t::Item*, const any::CAny*,
                           bool) {
    if (const std::shared_ptr<notice_msgbox_t> box = weak.lock()) close_msgbox(*box->core, state, *box);
    return true;
  };
  menu->on_decide = [weak](const inputter::state_t& state, const widget::menu::menu_t::Item*, const any::CAny*,
                           bool) {
    if (const std::shared_ptr<notice_msgbox_t> box = weak.lock()) {
      // Set before closing because on_suicide picks the sound from it; cancel leaves it false.
      box->decided = true;
      close_msgbox(*box->core, state, *box);
    }
    return true;
  };
  show_msgbox_menu(*core, *menu);
  core->owned->attach(weak_this.lock());
}

notice_msgbox_t::~notice_msgbox_t() = default;

void notice_msgbox_t::close_at_next_frame() {
  // Closing waits for an advancer so that create has returned the box to the caller before
  // on_closed runs.
  closer_ = std::make_shared<empty_notice_closer_t>(weak_this);
  core->advancers->insert(closer_);
  core->owned->attach(weak_this.lock());
}

void notice_msgbox_t::on_suicide(bool forced) {
  // A forced end runs neither the sound nor the callback, so callers cannot count on on_closed for
  // every end.
  if (forced) return;
  if (menu) play_msgbox_close(decided);
  if (on_closed) on_closed();
}

}  // namespace velkor::Interface
