#pragma once
// Laying out one line of a message page: the markup (newlines, "[colour]", "{base/ruby}",
// "#n"), digit runs kept whole, the line-breaking rule, typed or drawn at once; and the two-pass
// drawing of a run into the window texture.
#include <cstdint>
#include <string>
#include <string_view>

class D3DFont;

// Where a line goes: the measuring font and what becomes of its characters. The window's sink
// queues timed runs and draws into the window texture; tests record.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual int Measure(std::string_view text) = 0;
  virtual int FontHeight() = 0;           // 0: unknown
  virtual int FontAscent() = 0;
  virtual bool ProportionalFont() = 0;    // the text object's second style bit
  // A typed character (or digit run, or word) at its place; `advance`: the reveal clock moves on.
  virtual void Queue(int x, int y, uint32_t colour, std::string_view text, bool advance) = 0;
  // A ruby character, typed (queued without delay) or drawn at once.
  virtual void Ruby(int x, int y, uint32_t colour, std::string_view text, bool typed) = 0;
  // An untyped character: only the text end point moves.
  virtual void EndPoint(int x, int y, std::string_view text) = 0;
  // The finished untyped line; the colour state is read and updated.
  virtual void Draw(int x, int y, uint32_t colour, uint32_t* colour_state, const std::string& text) = 0;
};

// The sink of the current message window with its text object.
LineSink& WindowLineSink(D3DFont* font);
// The current window's ruby font, made once from the message font record at the ruby height;
// `fallback` when it cannot be made.
D3DFont* MessageRubyFont(D3DFont* fallback);

// The widest a line may be.
int MaxLineWidth(int font_height);
// The per-character delay: the override when not negative, else the "TextSpeed" table's.
double CharacterDelay();

// Returns 1, or 0 when a single-byte character outside " ".."~" was shown as a space.
int LayoutMessageLine(int x, int y, const char* text, int* consumed, std::string& line, uint32_t colour,
                      uint32_t* colour_state, bool newlines, bool typed, LineSink& sink);

// One line of the page in the current window: the name line (is_name) or a text line.
int FinishPageLayout(const char* speaker, const char* text, int* consumed, uint32_t* colour_state,
                     bool new_page, bool is_name, LineSink& sink, bool indent);

// Shape pass in light grey into the upper half, colour pass into the lower half.
void DrawTextRun(int x, int y, D3DFont* font, uint32_t colour, uint32_t* colour_state, const char* text);

// Draws every queued run whose time has come after `dt` more seconds into the window texture.
void RevealTextRuns(double dt);

inline constexpr uint32_t kAlreadyReadColour = 0xFF00C0FF;
