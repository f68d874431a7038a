#pragma once
// Marked-up text: colour tags "[rrggbb]", icon tags "{n}", transform tags "<angle:dx,dy>",
// backslash escapes and line breaks (CR LF, CR, LF). Drawing, measuring and stripping read the
// text through one scanner so that they agree on what is a tag. The per-call flags:
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kMarkupIgnoreColours = 0x100;        // tags parsed, colour unchanged
inline constexpr uint32_t kMarkupHideIcons = 0x200;            // icons advance but are not drawn
inline constexpr uint32_t kMarkupIconsAtOffsets = 0x400;       // icons copied at every offset
inline constexpr uint32_t kMarkupGreyIcons = 0x800;            // icons tinted by the colour's lightness
inline constexpr uint32_t kMarkupMeasureIcons = 0x10000;       // extents count icons
inline constexpr uint32_t kMarkupOverlapVoicedMarks = 0x1000000;
inline constexpr uint32_t kMarkupTransforms = 0x2000000;
inline constexpr uint32_t kMarkupPlain = 0x4000000;            // every byte is text

// Shift-JIS voiced and semi-voiced sound marks, as glyph codes (lead byte low).
inline constexpr uint16_t kVoicedSoundMark = 0x4A81;
inline constexpr uint16_t kSemiVoicedSoundMark = 0x4B81;

enum class MarkupKind { kGlyph, kLineBreak, kColour, kIcon, kTransform };

// A transform tag: angle in degrees, offsets in percent of the font height.
struct MarkupTransform {
  int angle = 0;
  int dx = 0;
  int dy = 0;
  bool Active() const { return angle != 0 || dx != 0 || dy != 0; }
};

struct MarkupElement {
  MarkupKind kind = MarkupKind::kGlyph;
  const char* begin = nullptr;  // the bytes of a glyph (without its escape) or a line break
  const char* end = nullptr;
  uint16_t code = 0;            // glyph: one byte, or lead byte low and trail byte high
  bool doubleByte = false;
  uint32_t value = 0;           // colour or icon number
  bool hasDigits = false;       // colour: "[]" has none
  MarkupTransform transform;
};

// Reads elements from [begin, end) in code page 932; NUL bytes are skipped.
class MarkupScanner {
 public:
  MarkupScanner(const char* begin, const char* end, uint32_t flags)
      : p_(begin), end_(end ? end : begin), flags_(flags) {}
  // False when the text is used up.
  bool Next(MarkupElement* out);

 private:
  // Bytes of the character at p_ (1 or 2).
  size_t CharLength() const;
  void SkipChar() { p_ += CharLength(); }
  uint32_t ReadTagNumber(bool* hasDigits);
  int ReadSigned();
  void ReadGlyph(MarkupElement* out);

  const char* p_;
  const char* end_;
  uint32_t flags_;
};

// Copies [begin, end) to `destination` without its mark-up and ends it with NUL; line breaks
// stay as they stand and NUL bytes are dropped. `destination` holds (end - begin) + 1 bytes.
// Returns the length written.
size_t StripTextTags(char* destination, const char* begin, const char* end, uint32_t flags);
