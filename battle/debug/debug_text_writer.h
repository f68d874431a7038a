#pragma once
// The word-wrapping text of the battle's state dump: words separated by a space, a line ended
// after it passes 150 characters, and the text handed to the log in large pieces.
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>

namespace velkor::battle {

class debug_text_writer_t {
 public:
  using sink_t = std::function<void(const std::string&)>;

  // The text goes to the log through the narrow log function unless a sink is given.
  explicit debug_text_writer_t(sink_t sink = {});

  void write_word(const char* text);
  void write_word(const std::string& text) { write_word(text.c_str()); }
  void new_line();
  // Hands the text over when logging is on, and starts an empty buffer either way.
  void flush();

  std::ostringstream& stream() { return stream_; }

 private:
  std::ostringstream stream_;
  std::streamoff line_start_ = 0;
  sink_t sink_;
};

}  // namespace velkor::battle
