/*
 * Lays out message text line by line and draws text runs into the window texture. FinishPageLayout
 * picks the origin, the colour and the indentation, then LayoutMessageLine takes characters until
 * the line is full or a newline or the end is met, and adds the bytes it used to `consumed` so
 * that the caller can go on from there. Typed characters are queued with a time and drawn later by
 * RevealTextRuns, while an untyped line is drawn at once; with the window's sink both end in
 * DrawTextRun. The line counter and line heights of the current window carry the position from one
 * line to the next.
 */
#include "script/message_window/line_layout.h"

#include <algorithm>
#include <cctype>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scenario_layer_text_slot.h"
#include "device/text/d3d_font.h"
#include "device/text/message_font.h"
#include "script/message/message_log.h"
#include "script/message/speaker_names.h"
#include "script/message/text_runs.h"
#include "script/message_window/global_words.h"
#include "script/message_window/line_breaking.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/screen_metrics.h"
#include "script/message_window/window_planes.h"
#include "script/records/read_record.h"
#include "script/scenario_state.h"
#include "script/voice/voice_player.h"

namespace {

int LineHeightA() { return MessageLineHeight(); }

// A newline at `p` (real or escaped) when newlines are read: its length, else 0.
int NewlineLength(const char* p) {
  if (p[0] == '\r') return p[1] == '\n' ? 2 : 1;
  if (p[0] == '\n') return 1;
  // A written-out "\r\n" is taken as one newline of 4 bytes; as two newlines it would leave an
  // empty line.
  if (p[0] == '\\' && p[1] == 'r') return p[2] == '\\' && p[3] == 'n' ? 4 : 2;
  if (p[0] == '\\' && p[1] == 'n') return 2;
  return 0;
}

// A character that is neither a digit nor a letter counts as 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const int lower = std::tolower(static_cast<unsigned char>(c));
  if (lower >= 'a' && lower <= 'z') return lower - 'a' + 10;
  return 0;
}

// Looks at two bytes at most and not past the terminator, so the size is 0 only at the end of the
// text. Scanning must step by this size, because "]", "}" and "\" also occur as trail bytes in
// code page 932.
size_t CharAt(const char* p) { return Cp932CharBytes(std::string_view(p, p[0] && p[1] ? 2 : (p[0] ? 1 : 0))); }

// The end of markup that runs to `close` or, unterminated, to the end of the line.
const char* MarkupEnd(const char* p, char close, bool* terminated) {
  while (*p && *p != close && !NewlineLength(p)) p += CharAt(p);
  *terminated = *p == close;
  return p;
}

class WindowSink final : public LineSink {
 public:
  D3DFont* font = nullptr;

  int Measure(std::string_view text) override {
    if (!font || text.empty()) return 0;
    TextSize size;
    font->GetTextExtent(&size, text.data(), text.data() + text.size(), font->flags, nullptr, nullptr);
    return size.cx;
  }
  int FontHeight() override { return font && font->shared ? font->shared->cellHeight : 0; }
  int FontAscent() override {
    return font && font->shared ? font->shared->cellHeight - font->shared->baselineOffset : LineHeightA();
  }
  bool ProportionalFont() override { return font && font->shared && (font->shared->description.flags & 2) != 0; }
  void Queue(int x, int y, uint32_t colour, std::string_view text, bool advance) override {
    const std::string copy(text);
    QueueTextRun(DrawTextRun, x, y, font, colour, copy.c_str(), advance);
    // The run just queued is the last in the list. Ruby runs leave reveal_end alone.
    g_MessagePage.reveal_end = g_PageTiming.runs.back().time;
  }
  void Ruby(int x, int y, uint32_t colour, std::string_view text, bool typed) override {
    D3DFont* ruby = MessageRubyFont(font);
    const std::string copy(text);
    if (typed) {
      QueueTextRun(DrawTextRun, x, y, ruby, colour, copy.c_str(), false);
    } else {
      DrawTextRun(x, y, ruby, colour, nullptr, copy.c_str());
    }
  }
  void EndPoint(int x, int y, std::string_view text) override {
    const std::string copy(text);
    UpdateWaitMarker(x, y, font, copy.c_str());
  }
  void Draw(int x, int y, uint32_t colour, uint32_t* colour_state, const std::string& text) override {
    DrawTextRun(x, y, font, colour, colour_state, text.c_str());
  }
};

}  // namespace

D3DFont* MessageRubyFont(D3DFont* fallback) {
  MessageWindowRecord& window = CurrentMessageWindow();
  if (!window.ruby_font) {
    D3DFont::SDescription description = MessageFontRecord;
    // 4/9 of the line height: a line height of 27 gives ruby 12 high.
    description.logFont.lfHeight = 4 * LineHeightA() / 9;
    D3DFont* made = nullptr;
    // After a failure ruby_font stays empty, so the caller gets the fallback and the next call
    // tries again.
    if (SUCCEEDED(CreateD3DFont(&description, &made, 0)) && made) window.ruby_font = ShareFont(made);
  }
  return window.ruby_font ? window.ruby_font.get() : fallback;
}

// Each call returns the same object, so a second call also changes the font behind a reference
// taken earlier.
LineSink& WindowLineSink(D3DFont* font) {
  static WindowSink sink;
  sink.font = font;
  return sink;
}

int MaxLineWidth(int font_height) {
  const int a = LineHeightA();
  int n = GetMessageWindow().backlog ? 28 : g_MessagePage.text_columns;
  // A script may ask for any count; no line of a page is wider than the message area.
  if (a > 0) n = std::clamp(n, 1, std::max(1, (g_MessageArea.right - g_MessageArea.left) / a));
  const int64_t width = static_cast<int64_t>(n + 2) * a;
  // A font height of 0 must leave here, as the rounding below divides by it.
  if (font_height == 0 || font_height == a) return static_cast<int>(width);
  // Rounds down to whole font heights: 28 columns at a line height of 26 give 30 * 26 = 780, and a
  // font height of 24 makes that 32 * 24 = 768.
  return static_cast<int>(width / font_height * font_height);
}

double CharacterDelay() {
  return g_PageTiming.delay_override >= 0.0 ? g_PageTiming.delay_override
                                            : TextSpeedDelay(ScenarioSettings().text_speed());
}

// An element that does not fit is left unconsumed: the function returns before add(), and the next
// call starts with that element. `consumed` is added to, not set, so the caller must give it a
// starting value. `line` may already hold the indentation, which counts towards the width but not
// as something placed.
int LayoutMessageLine(int x, int y, const char* text, int* consumed, std::string& line, uint32_t colour,
                      uint32_t* colour_state, bool newlines, bool typed_requested, LineSink& sink) {
  int result = 1;
  const double delay = typed_requested ? CharacterDelay() : 0.0;
  // A delay of 0 turns typing off, and the line is then drawn in one go by finish().
  const bool typed = typed_requested && delay > 0.0;
  const uint32_t start_colour = colour;
  // A colour left in the state by an earlier line goes on here; 0 means there is none.
  uint32_t running = colour_state && *colour_state ? *colour_state : colour;
  const int max_width = MaxLineWidth(sink.FontHeight());
  const int a = LineHeightA();
  auto add = [consumed](int n) {
    if (consumed) *consumed += n;
  };
  auto finish = [&] {
    if (!typed) sink.Draw(x, y, running, colour_state, line);
  };
  int width = sink.Measure(line);
  // Something is placed on every line, so an element wider than a line cannot stall the page.
  bool placed_any = false;
  const char* p = text ? text : "";
  for (;;) {
    if (newlines) {
      if (const int n = NewlineLength(p)) {
        add(n);
        finish();
        return result;
      }
    }
    if (*p == '\0') {
      // Counting the terminator takes the total past the length of the text, which no other exit
      // does, so the caller can tell that the text is used up.
      add(1);
      break;
    }
    const size_t n = CharAt(p);
    std::string character(p, n);
    // Takes in control bytes, half-width katakana and a lead byte cut off by the end of the text.
    // Only the shown character changes; the source byte is still counted as consumed.
    if (n == 1 && (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) > 0x7E)) {
      character = " ";
      result = 0;
    }

    if (*p == '[') {
      bool terminated = false;
      const char* end = MarkupEnd(p + 1, ']', &terminated);
      if (typed) {
        uint32_t value = 0;
        for (const char* q = p + 1; q < end; ++q) value = value * 16 + static_cast<uint32_t>(HexDigit(*q));
        // An empty tag goes back to the colour the line began with. "[FF0000]" on a start colour
        // of 0x80FFFFFF gives 0x80FF0000, as the alpha comes from the start colour. 0 and values
        // from 0xFF000000 up are taken as they stand.
        if (end == p + 1) running = start_colour;
        else if (value != 0 && value < 0xFF000000u) running = (start_colour & 0xFF000000u) | (value & 0x00FFFFFFu);
        else running = value;
        if (colour_state) *colour_state = running;
      }
      const char* after = terminated ? end + 1 : end;
      // The tag stays in the line, because an untyped line does not evaluate it here but hands it
      // to Draw along with the colour state.
      line.append(p, after);
      add(static_cast<int>(after - p));
      p = after;
      continue;
    }

    if (*p == '{') {
      bool terminated = false;
      const char* close = MarkupEnd(p + 1, '}', &terminated);
      const char* slash = p + 1;
      while (slash < close && *slash != '/') slash += CharAt(slash);
      // Without a "/" the whole content of the braces is base text and the ruby is empty.
      const std::string base(p + 1, slash);
      const std::string ruby = slash < close ? std::string(slash + 1, close) : std::string();
      const int base_width = sink.Measure(base);
      // The base text is not split over two lines: if it would reach the limit, the next line
      // begins with the "{".
      if (width + base_width >= max_width && placed_any) {
        finish();
        return result;
      }
      const int base_x = x + width;
      for (size_t i = 0; i < base.size();) {
        const size_t m = Cp932CharBytes(std::string_view(base).substr(i));
        const std::string piece = base.substr(i, m);
        // The place is the measured width of everything before the piece, not a sum of single
        // character widths.
        const int cx = x + sink.Measure(line + base.substr(0, i));
        if (typed) sink.Queue(cx, y, running, piece, true);
        else sink.EndPoint(cx, y, piece);
        i += m;
      }
      if (MessageWindowLinks().msg_use_ruby() && !ruby.empty()) {
        const int r = 4 * a / 9;
        const int ry = y + static_cast<int>(g_MessageArea.scale * 0.25) - r;
        const int w = base_width;
        const int b = static_cast<int>(ruby.size());
        for (size_t i = 0; i < ruby.size();) {
          const size_t m = Cp932CharBytes(std::string_view(ruby).substr(i));
          const int before = static_cast<int>(i);
          int rx;
          // Ruby wider than its base is centred over it and sticks out on both sides. With r = 12,
          // a ruby of 8 bytes is 48 wide; over a base of 26 it starts at 13 - 24 = -11, and the
          // next two-byte character stands at +1.
          if (w < b * r / 2) rx = base_x + w / 2 - b * r / 4 + r * before / 2;
          else rx = base_x + w * (before + 1) / b - r / 2;
          sink.Ruby(rx, ry, running, ruby.substr(i, m), typed);
          i += m;
        }
      }
      line += base;
      placed_any = true;
      width = sink.Measure(line);
      const char* after = terminated ? close + 1 : close;
      add(static_cast<int>(after - p));
      p = after;
      continue;
    }

    if (*p == '#') {
      // A single digit is read, so "#12" is word 1 followed by the text "2". A "#" at the end of
      // the text asks for number -48, which has no word.
      const int number = p[1] ? static_cast<unsigned char>(p[1]) - '0' : -'0';
      const std::string word = GetGlobalWord(number);
      const int used = p[1] ? 2 : 1;
      if (!word.empty() && width + sink.Measure(word) >= max_width && placed_any) {
        finish();
        return result;
      }
      for (size_t i = 0; i < word.size();) {
        const size_t m = Cp932CharBytes(std::string_view(word).substr(i));
        const int cx = x + sink.Measure(line + word.substr(0, i));
        if (typed) sink.Queue(cx, y, running, word.substr(i, m), true);
        else sink.EndPoint(cx, y, word.substr(i, m));
        i += m;
      }
      line += word;
      placed_any = true;
      width = sink.Measure(line);
      add(used);
      p += used;
      continue;
    }

    if (*p >= '0' && *p <= '9') {
      const char* end = p;
      while (*end >= '0' && *end <= '9') ++end;
      const std::string digits(p, end);
      if (width + sink.Measure(digits) >= max_width && placed_any) {
        finish();
        return result;
      }
      // The whole number is one run, so it appears in one step.
      if (typed) sink.Queue(x + width, y, running, digits, true);
      else sink.EndPoint(x + width, y, digits);
      line += digits;
      placed_any = true;
      width = sink.Measure(line);
      add(static_cast<int>(digits.size()));
      p = end;
      continue;
    }

    // Unlike the elements above, a plain character is tested with the width before it, so the one
    // that first reaches the limit still goes on this line.
    if (width >= max_width && placed_any) {
      const char* next = p + n;
      const std::string_view next_char(next, CharAt(next));
      // At the limit, a "。" before an ordinary character, a newline or the end is still put on
      // this line, since it may not begin the next. When another such mark follows, the line
      // breaks before the first of the two.
      const bool keep = IsLineStartForbidden(std::string_view(p, n)) &&
                        (next_char.empty() || (newlines && NewlineLength(next)) || !IsLineStartForbidden(next_char));
      if (!keep) {
        finish();
        return result;
      }
    }
    if (typed) sink.Queue(x + width, y, running, character, true);
    else sink.EndPoint(x + width, y, character);
    line += character;
    placed_any = true;
    width = sink.Measure(line);
    add(static_cast<int>(n));
    p += n;
  }
  finish();
  return result;
}

// The counter rises with text lines only. After a name line it is still 0, so passing new_page
// again with the first text line would clear the texture and wipe the name just drawn.
int FinishPageLayout(const char* speaker, const char* text, int* consumed, uint32_t* colour_state, bool new_page,
                     bool is_name, LineSink& sink, bool indent) {
  MessageWindowRecord& window = CurrentMessageWindow();
  if (window.line_counter < 0) window.line_counter = 0;
  const message_window_links_t& links = MessageWindowLinks();
  if (new_page && window.line_counter == 0) {
    if (window.texture) window.texture->ColorFill(nullptr, 0xFF000000);
    g_MessagePage.auto_wait_ms = links.msg_auto_interval();
    g_MessagePage.reveal_end = 0.0;
    window.line_heights.clear();
    ClearTextRuns();
  }
  const int a = LineHeightA();
  const int size = g_MessageArea.char_height;
  std::string line;
  int result;
  if (is_name && speaker) {
    const SpeakerNameRecord& record = FindSpeakerName(speaker);
    const std::string name = FormatSpeakerName(record, speaker);
    const int width = sink.Measure(name);
    int x = window.name_box.x - width / 2 + record.indent * a;
    if (window.name_box_left_aligned) x += static_cast<int>(name.size()) * a / -4;
    const int y = window.name_box.y - MessageTextAreaTop();
    // The name is not part of the page text, so the bytes it adds to the count are taken back
    // afterwards.
    const int saved = consumed ? *consumed : 0;
    result = LayoutMessageLine(x, y, name.c_str(), consumed, line, record.colour, colour_state, false, false, sink);
    if (consumed) *consumed = saved;
  } else {
    int x, y;
    // INT_MAX means that no explicit position is set. With one, the text starts near the corner,
    // 4/9 of a line height down, which is the height of the ruby.
    if (g_PageTiming.explicit_marker_x != INT_MAX) {
      x = static_cast<int>(g_MessageArea.scale * 0.25);
      y = static_cast<int>(g_MessageArea.scale * 0.25) + 4 * a / 9;
    } else {
      // Starts one line height to the left of the text origin, which the indentation prefix
      // roughly makes up for.
      x = window.text_x - (window.face_plane && window.face_right ? 3 * a : a);
      y = a / 2 + (window.window_top < window.text_top ? window.text_top - window.window_top : 0);
    }
    const int negative = static_cast<int>(size * -1.1);
    // With a character height of 24, `negative` is -26 and -26 * 1.45 is cut to -37, so the line
    // takes its ascent plus 11.
    window.line_heights.push_back(negative + sink.FontAscent() - static_cast<int>(negative * 1.45));
    // The entry just pushed is this line's own and is left out; only the lines before it move it
    // down.
    for (size_t i = 0; i + 1 < window.line_heights.size(); ++i) y += window.line_heights[i];
    const uint32_t colour =
        links.msg_already_color() && !g_ReadPageState.page_unread ? kAlreadyReadColour : window.text_colour;
    const std::string_view rest(text ? text : "");
    const std::string_view first = rest.substr(0, Cp932CharBytes(rest));
    // An opening bracket stands in the indentation itself, so it gets no prefix. With `indent`,
    // text that already begins with the prefix gets a second one.
    if (!IsOpeningCharacter(first) || (indent && first == kIndentPrefix)) {
      line = kIndentPrefix;
    } else if (sink.ProportionalFont()) {
      // Puts the right edge of a narrow bracket where the indentation would end: a prefix of 26
      // and a bracket of 14 move the line right by 12.
      x += sink.Measure(kIndentPrefix) - sink.Measure(first);
    }
    const bool typed = !IsSkipHeld();
    result = LayoutMessageLine(x, y, text, consumed, line, colour, colour_state, true, typed, sink);
    ++window.line_counter;
  }
  if (g_VoicePlaying || !links.msg_auto_no_voice_to_skip()) {
    // Half a unit for each byte, so a two-byte character counts as one: 40 bytes at 60 ms add 1200
    // ms. The indentation and colour tags are in `line` and count too.
    g_MessagePage.auto_wait_ms += static_cast<int>(line.size()) * links.msg_auto_unit() / 2;
  } else {
    g_MessagePage.auto_wait_ms = 1;
  }
  return result;
}

void DrawTextRun(int x, int y, D3DFont* font, uint32_t colour, uint32_t* colour_state, const char* text) {
  if (CurrentMessageWindow().text_top == 0) LayoutMessageWindow();
  if (!font || !text) return;
  IDirect3DDevice9Ex* device = g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  if (!device) return;
  uint32_t alpha_ref = 0;
  device->GetRenderState(D3DRS_ALPHAREF, &alpha_ref);
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  const float offsets[2] = {0.0f, 0.0f};
  const char* end = text + std::char_traits<char>::length(text);
  D3DCOLOR none = 0;
  D3DCOLOR current = 0;
  // The shape pass gets `none` as its pending colour, so the colour carried on from an earlier
  // line reaches only the second pass.
  font->Draw(static_cast<float>(x), static_cast<float>(y), offsets, 1, text, end, font->scale,
             (font->flags & ~7u) | 0x300u, 0xFFC0C0C0u, &none, &current, nullptr);
  D3DCOLOR pending = colour_state && *colour_state ? *colour_state : 0;
  const int lower = ScreenMetrics().height - MessageTextAreaTop();
  font->Draw(static_cast<float>(x), static_cast<float>(y + lower), offsets, 1, text, end, font->scale, font->flags,
             colour, &pending, &current, nullptr);
  if (colour_state) *colour_state = current;
  device->SetRenderState(D3DRS_ALPHAREF, alpha_ref);
}

// Looks for a due run before it touches the layers, so a call with nothing to draw ends early. If
// the layers cannot be had, the clock has still moved on and the due runs wait for the next call.
void RevealTextRuns(double dt) {
  g_PageTiming.elapsed += dt;
  bool any = false;
  for (const CTextRun& run : g_PageTiming.runs) any |= run.time >= 0.0 && run.time <= g_PageTiming.elapsed;
  if (!any || !EnsureMessageLayers()) return;
  for (CTextRun& run : g_PageTiming.runs) {
    if (run.time < 0.0 || run.time > g_PageTiming.elapsed) continue;
    if (run.draw) run.draw(run.x, run.y, run.font.get(), run.colour, nullptr, run.text.c_str());
    // A negative time marks the run as drawn. The entry stays in the list, but its hold on the
    // font is given up now.
    run.time = -1.0;
    run.font.reset();
  }
  D3D_SetRenderTarget(nullptr);
}
