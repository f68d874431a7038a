#pragma once
// The Windows font description the game stores and keys its fonts by (60 bytes, the layout of
// the saved "MessageFont" value).
#include <cstddef>
#include <cstdint>
#include <cstring>

struct LOGFONTA {
  int32_t lfHeight;  // < 0: character (em) height; > 0: cell height; in pixels
  int32_t lfWidth;   // average character width; 0 = from the height
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;  // 400 regular, 700 bold
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[32];  // code page 932, NUL-terminated unless all 32 bytes are used
};
static_assert(sizeof(LOGFONTA) == 60 && offsetof(LOGFONTA, lfFaceName) == 28);

inline constexpr uint8_t SHIFTJIS_CHARSET = 128;
inline constexpr uint8_t NONANTIALIASED_QUALITY = 3;
inline constexpr uint8_t ANTIALIASED_QUALITY = 4;

// The fields before the face name, compared byte for byte.
inline constexpr size_t kLogFontFixedBytes = offsetof(LOGFONTA, lfFaceName);

// The face name as a string, never reading past the 32 bytes.
inline size_t FaceNameLength(const LOGFONTA& font) {
  return strnlen(font.lfFaceName, sizeof font.lfFaceName);
}

// Equal when the fixed fields match byte for byte and the face names match as strings.
inline bool SameFontDescription(const LOGFONTA& a, const LOGFONTA& b) {
  size_t length = FaceNameLength(a);
  return std::memcmp(&a, &b, kLogFontFixedBytes) == 0 && length == FaceNameLength(b) &&
         std::memcmp(a.lfFaceName, b.lfFaceName, length) == 0;
}
