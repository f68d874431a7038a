/*
 * Puts the cockpit's log history in key order on demand and writes it to a stream as plain text.
 * The writer runs the sort itself, so callers need no preparation, and the history_unsorted flag
 * on the cockpit turns a repeated sort into an early return.
 */
#include "interface/hud/log_dump.h"

#include <algorithm>
#include <string>

#include "device/text/markup_text.h"
#include "interface/hud/cockpit.h"

namespace velkor::Interface {
namespace {

constexpr std::uint32_t kDropRuby = 0x2000000u;

}  // namespace

void sort_log_history(cockpit_t& cockpit) {
  if (!cockpit.history_unsorted) return;
  cockpit.history_unsorted = false;
  std::stable_sort(cockpit.history.begin(), cockpit.history.end(),
                   [](const log_entry_t& a, const log_entry_t& b) { return a.key < b.key; });
}

void write_log_history(std::ostream& stream, cockpit_t& cockpit) {
  sort_log_history(cockpit);
  // Grows with the longest line, so no line is cut short.
  std::string plain;
  for (const log_entry_t& entry : cockpit.history) {
    const char* begin = entry.text.c_str();
    const char* end = begin + entry.text.length();
    // Even an empty text gets a one-byte buffer; the length returned below decides what is
    // written.
    plain.resize(static_cast<std::size_t>(end - begin) + 1);
    const std::size_t length = StripTextTags(plain.data(), begin, end, kDropRuby);
    stream << entry.key << ": ";
    stream.write(plain.data(), static_cast<std::streamsize>(length));
    stream << "\r\n";
  }
}

}  // namespace velkor::Interface
