/*
 * Copies the glyph and line-break pieces that the scanner returns and leaves out the tags, so the
 * result is never longer than the source.
 */
#include <cstring>

#include "device/text/markup_text.h"

size_t StripTextTags(char* destination, const char* begin, const char* end, uint32_t flags) {
  if (!destination) return 0;
  size_t length = 0;
  MarkupScanner scanner(begin, end, flags);
  MarkupElement element;
  while (scanner.Next(&element)) {
    if (element.kind != MarkupKind::kGlyph && element.kind != MarkupKind::kLineBreak) continue;
    // The range excludes an escape's backslash, so "\[" is copied as "[" alone.
    const size_t bytes = static_cast<size_t>(element.end - element.begin);
    std::memcpy(destination + length, element.begin, bytes);
    length += bytes;
  }
  destination[length] = '\0';
  return length;
}
