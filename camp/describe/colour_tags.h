#pragma once
// Colour tags inside description texts ("[rrggbb]" switches the colour, "[]" resets it), and
// the help texts' pattern cut. Both match on decoded text: a CP932 trail byte may be '[' or ']'.
#include <cstdint>
#include <memory>

#include "vlib/text/basic_string.h"

namespace velkor::camp {

string_t colour_tag(uint32_t rgb);
// Every tag of the text replaced by the tag of rgb.
string_t retag_colours(const string_t& text, uint32_t rgb);
// A pattern from the data, compiled once. A bad pattern is logged and cuts nothing; texts too
// long to match in bounded time stay whole.
class text_pattern_t {
 public:
  explicit text_pattern_t(const string_t& source);
  bool usable() const { return compiled_ != nullptr; }
  // Each match replaced by " ".
  string_t cut(const string_t& text) const;

 private:
  struct compiled_t;
  std::shared_ptr<const compiled_t> compiled_;
};

// Each match of the pattern held in text 0/163 replaced by " ".
string_t strip_text_pattern(const string_t& text);

}  // namespace velkor::camp
