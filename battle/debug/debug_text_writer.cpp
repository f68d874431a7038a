/*
 * Text gathers in one string stream whose size is checked at each line end, so output leaves in
 * chunks rather than word by word.
 */
#include "battle/debug/debug_text_writer.h"

#include <locale>
#include <utility>

#include "vlib/log.h"

namespace velkor::battle {
namespace {

constexpr std::streamoff kLineWidth = 150;
// The whole buffer is counted, so the line end that takes it past 16383 bytes triggers the flush.
constexpr std::size_t kFlushAbove = 0x3FFF;

}  // namespace

debug_text_writer_t::debug_text_writer_t(sink_t sink) : sink_(std::move(sink)) {
  stream_.imbue(std::locale::classic());
}

void debug_text_writer_t::write_word(const char* text) {
  if (text == nullptr || *text == '\0') return;
  stream_ << ' ' << text;
  if (static_cast<std::streamoff>(stream_.tellp()) - line_start_ > kLineWidth) {
    new_line();
    // Read after new_line, because that call may flush and put the position back at 0.
    line_start_ = stream_.tellp();
  }
}

void debug_text_writer_t::new_line() {
  stream_ << "\r\n";
  if (stream_.str().size() > kFlushAbove) flush();
}

void debug_text_writer_t::flush() {
  std::string text = stream_.str();
  if (text.empty()) return;
  if (loggingEnabled) {
    if (sink_) {
      sink_(text);
    } else {
      LogWriteA(text.c_str());
    }
  }
  stream_.str(std::string());
  stream_.clear();
  stream_.imbue(std::locale::classic());
}

}  // namespace velkor::battle
