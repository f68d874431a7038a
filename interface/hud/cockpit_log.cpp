/*
 * Feeds log lines to two places: a history that keeps interned text under a 64-bit key, and the
 * running log, which is created on demand and only watched through a weak pointer. Opening the
 * history sorts it first, then builds the stable log from it.
 */
#include <utility>

#include "interface/hud/cockpit.h"
#include "interface/hud/dynamic_log.h"
#include "interface/hud/log_dump.h"
#include "interface/hud/stable_log.h"
#include "vlib/text/cp932_trim.h"

namespace velkor::Interface {

void cockpit_t::add_log_line(std::int32_t key_low, std::int32_t key_high, const basic_string_t<char>& text,
                             std::weak_ptr<const void> pin) {
  const basic_string_t<char> trimmed = trim_cp932(text);
  // A blank line with a live pin still reaches the running log, but leaves no history entry.
  if (trimmed.empty() && pin.expired()) return;
  basic_string_t<char> interned;
  if (!trimmed.empty()) {
    // insert looks the text up before it makes a node; emplace would make one for every line.
    interned = *text_table.insert(trimmed).first;
    // The uint32 casts stop sign extension: low -1 and high 2 give 0x00000002FFFFFFFF, where a
    // directly widened -1 would fill the upper half.
    const std::uint64_t key =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(key_low)) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key_high)) << 32);
    history.push_back({key, interned});
    history_unsorted = true;
  }
  std::shared_ptr<dynamic_log_t> log = running_log.lock();
  if (!log) {
    if (core == nullptr) return;
    log = pre_shared::make<dynamic_log_t>(*core);
    if (!logs_free) hold_tokens.push_back(log->hold());
    running_log = log;
  }
  log->add_line(interned, std::move(pin));
}

std::shared_ptr<const void> cockpit_t::squeeze_log() {
  std::weak_ptr<const void>& token = log_squeeze_token();
  // Callers share one token for as long as any copy of it lives; after that a new one is made.
  std::shared_ptr<const void> held = token.lock();
  if (!held) {
    held = std::make_shared<int>(0);
    token = held;
  }
  if (const std::shared_ptr<dynamic_log_t> log = running_log.lock())
    if (!log->narrow()) log->set_narrow(true);
  return held;
}

std::weak_ptr<stable_log_t> cockpit_t::open_log_history(std::int32_t initial, std::function<void()> on_closed) {
  if (history.empty() || core == nullptr) return {};
  sort_log_history(*this);
  return make_stable_log(*core, initial, std::move(on_closed), history);
}

}  // namespace velkor::Interface
