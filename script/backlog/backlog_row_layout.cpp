/*
 * Lays out one row of a logged entry by running the page's line layout against a sink that draws
 * at once. LayoutBacklogRow builds the sink for a font and a draw routine; LayoutMessageLine then
 * calls back into it to measure and to draw pieces. The sink keeps no layout state, so each row
 * stands alone and the byte count returned is what links one row to the next.
 */
#include "script/backlog/backlog_row_layout.h"

#include <string>
#include <string_view>

#include "device/text/d3d_font.h"
#include "script/message_window/line_layout.h"

namespace {

constexpr uint32_t kRowColour = 0xFFFFFFFFu;

class BacklogRowSink final : public LineSink {
 public:
  BacklogRowSink(D3DFont* font, TextRunDraw draw) : font_(font), draw_(draw) {}

  int Measure(std::string_view text) override {
    return MeasureBacklogText(font_, text.data(), text.data() + text.size());
  }
  // Without a loaded font the height and the ascent are both 0. The ascent is the cell height less
  // the baseline offset, so 24 and 5 give 19.
  int FontHeight() override { return font_ && font_->shared ? font_->shared->cellHeight : 0; }
  int FontAscent() override {
    return font_ && font_->shared ? font_->shared->cellHeight - font_->shared->baselineOffset : 0;
  }
  bool ProportionalFont() override {
    return font_ && font_->shared && (font_->shared->description.flags & D3DFont::kProportional) != 0;
  }
  // The row is never typed: a queued piece is drawn where it stands.
  void Queue(int x, int y, uint32_t colour, std::string_view text, bool) override {
    DrawPiece(x, y, font_, colour, text);
  }
  void Ruby(int x, int y, uint32_t colour, std::string_view text, bool) override {
    DrawPiece(x, y, MessageRubyFont(font_), colour, text);
  }
  // The page's text end point is not the backlog's.
  void EndPoint(int, int, std::string_view) override {}
  void Draw(int x, int y, uint32_t colour, uint32_t* colour_state, const std::string& text) override {
    if (draw_ && font_) draw_(x, y, font_, colour, colour_state, text.c_str());
  }

 private:
  void DrawPiece(int x, int y, D3DFont* font, uint32_t colour, std::string_view text) {
    if (!draw_ || !font) return;
    // The draw routine takes a terminated string and a view need not end in a zero, hence the
    // copy.
    const std::string piece(text);
    draw_(x, y, font, colour, nullptr, piece.c_str());
  }

  D3DFont* font_;
  TextRunDraw draw_;
};

}  // namespace

// A failed measurement counts as width 0, just like an empty range.
int MeasureBacklogText(D3DFont* font, const char* begin, const char* end) {
  if (!font || begin >= end) return 0;
  TextSize size;
  if (FAILED(font->GetTextExtent(&size, begin, end, font->flags, nullptr, nullptr))) return 0;
  return size.cx;
}

// Returns 0 only for null or empty text, which can end a caller's loop over the rows. With a null
// draw routine the row is still laid out and counted, but nothing is drawn.
int LayoutBacklogRow(int x, int y, const char* text, const char* indent, D3DFont* font, TextRunDraw draw) {
  if (!text || !*text) return 0;
  BacklogRowSink sink(font, draw);
  std::string line = indent ? indent : "";
  int consumed = 0;
  LayoutMessageLine(x, y, text, &consumed, line, kRowColour, nullptr, true, false, sink);
  return consumed;
}
