/*
 * Adds whole characters while they fit: with limit 4, a one-byte and two double-byte characters
 * give three bytes back.
 */
#include "vlib/text/cp932_cut.h"

#include "vlib/text/cp932_lead_byte.h"

std::string CutCp932(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  size_t end = 0;
  while (end < limit) {
    const size_t width = IsCp932LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return std::string(text.substr(0, end));
}
