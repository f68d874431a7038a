#include "interface/hud/cockpit.h"

#include "vlib/text/cp932_trim.h"

namespace velkor::Interface {

// Until the running log exists a line only joins the history.
void cockpit_t::add_log_line(std::int32_t key_low, std::int32_t key_high, const basic_string_t<char>& text,
                             std::weak_ptr<const void>) {
  const basic_string_t<char> trimmed = trim_cp932(text);
  if (trimmed.empty()) return;
  const basic_string_t<char>& interned = *text_table.insert(trimmed).first;
  const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(key_high)) << 32 |
                            static_cast<std::uint32_t>(key_low);
  history.push_back({key, interned});
  history_unsorted = true;
}
std::shared_ptr<const void> cockpit_t::squeeze_log() { return std::make_shared<int>(0); }
std::weak_ptr<stable_log_t> cockpit_t::open_log_history(std::int32_t, std::function<void()>) { return {}; }

}  // namespace velkor::Interface
