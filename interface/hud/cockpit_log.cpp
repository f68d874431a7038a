#include "interface/hud/cockpit.h"

namespace velkor::Interface {

// Placeholders until the battle log's widgets exist.
void cockpit_t::add_log_line(std::int32_t, std::int32_t, const basic_string_t<char>&, std::weak_ptr<const void>) {}
std::shared_ptr<const void> cockpit_t::squeeze_log() { return std::make_shared<int>(0); }
std::weak_ptr<stable_log_t> cockpit_t::open_log_history(std::int32_t, std::function<void()>) { return {}; }

}  // namespace velkor::Interface
