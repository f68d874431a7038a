#include "script/backlog/backlog_row_layout.h"

#include <cstring>
#include <string>

#include "device/text/d3d_font.h"
#include "vlib/cp932_lead_byte.h"

namespace {

constexpr uint32_t kRowColour = 0xFFFFFFFFu;

size_t CharacterLength(const char* text, size_t at, size_t size) {
  return IsCp932LeadByte(static_cast<unsigned char>(text[at])) && at + 1 < size ? 2 : 1;
}

}  // namespace

int MeasureBacklogText(D3DFont* font, const char* begin, const char* end) {
  if (!font || begin >= end) return 0;
  TextSize size;
  if (FAILED(font->GetTextExtent(&size, begin, end, 0, nullptr, nullptr))) return 0;
  return size.cx;
}

int LayoutBacklogRow(int x, int y, const char* text, int width, const char* indent, D3DFont* font,
                     TextRunDraw draw) {
  if (!text || !*text) return 0;
  const size_t size = std::strlen(text);
  const size_t indent_size = indent ? std::strlen(indent) : 0;
  if (indent_size > 0 && std::strncmp(text, indent, indent_size) != 0) {
    const int shift = MeasureBacklogText(font, indent, indent + indent_size);
    x += shift;
    width -= shift;
  }
  size_t taken = CharacterLength(text, 0, size);
  while (taken < size) {
    const size_t next = taken + CharacterLength(text, taken, size);
    if (MeasureBacklogText(font, text, text + next) > width) break;
    taken = next;
  }
  if (draw && font) {
    const std::string row(text, taken);
    draw(x, y, font, kRowColour, nullptr, row.c_str());
  }
  return static_cast<int>(taken);
}
