#include "vlib/text/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "platform/codepage/codepage.h"
#include "vlib/registry_settings.h"
#include "vlib/text/cp932_lead_byte.h"

namespace {

namespace cp = platform::codepage;

constexpr wchar_t kWideDefaultChar = L'\u30FB';
constexpr char kNarrowDefaultChar = '?';

std::wstring_view view_of(const wchar_t* text, ptrdiff_t length) {
  if (!text) return {};
  if (length < 0) return std::wstring_view(text);
  return std::wstring_view(text, static_cast<size_t>(length));
}

// The white space of the regular expression class \s on wide text (Unicode White_Space).
bool is_white_space(wchar_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_control(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

struct FontAdjust {
  const char* face;  // code page 932
  float adjust;
};

constexpr FontAdjust kFontAdjusts[] = {
    {"Cambria Math", 2.48f},
    {"Candara", 0.07f},
    {"Gabriola", 0.5f},
    {"Gadugi", -0.07f},
    {"Lucida Sans Unicode", 0.0f},
    {"Malgun Gothic", 0.16f},
    {"Microsoft Himalaya", -0.07f},
    {"Microsoft JhengHei", -0.07f},
    {"Microsoft New Tai Lue", 0.16f},
    {"Microsoft Sans Serif", 0.16f},
    {"Microsoft Tai Le", 0.16f},
    {"Microsoft YaHei", 0.16f},
    {"Microsoft YaHei UI", 0.21f},
    {"MS Reference Sans Serif", 0.16f},
    {"MV Boli", 0.0f},
    {"PMingLiU-ExtB", 0.0f},
    {"Sitka Banner", 0.38f},
    {"Sitka Display", 0.38f},
    {"Sitka Heading", 0.38f},
    {"Sitka Small", 0.43f},
    {"Sitka Subheading", 0.38f},
    {"Sitka Text", 0.38f},
    {"源ノ角ゴシック ExtraLight", 0.25f},
    {"源ノ角ゴシック Light", 0.2f},
    {"源ノ角ゴシック Normal", 0.2f},
    {"源ノ角ゴシック Regular", 0.2f},
    {"源ノ角ゴシック Medium", 0.25f},
    {"源ノ角ゴシック Bold", 0.3f},
    {"源ノ角ゴシック Heavy", 0.34f},
};

}  // namespace

// The one code page 932 conversion of the system. Bytes that form no character become U+30FB
// (narrow '?'), one per lead byte and trail byte pair, or per lone byte; a lead byte not followed
// by a trail byte stands alone, so the next byte may still begin a character.
std::wstring AnsiToWide(std::string_view text) {
  std::wstring wide;
  AnsiToWide(text, wide);
  return wide;
}

void AnsiToWide(std::string_view text, std::wstring& wide) {
  // Code page 932 keeps the ASCII range as it is; paths are nearly always ASCII, and a
  // converter costs more to open than such a path to copy.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    wide.resize(text.size());  // assigning narrow characters would build a temporary string
    std::copy(text.begin(), text.end(), wide.begin());
    return;
  }
  if (cp::to_wide(text, cp::kAnsi, wide)) return;
  wide.clear();
  std::wstring one;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
        IsCp932TrailByte(static_cast<unsigned char>(text[i + 1])))
      length = 2;
    if (cp::to_wide(text.substr(i, length), cp::kAnsi, one))
      wide += one;
    else
      wide += kWideDefaultChar;
    i += length;
  }
}

std::string WideToAnsi(std::wstring_view text) {
  std::string narrow;
  if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0 && c < 0x80; }))
    return std::string(text.begin(), text.end());
  if (cp::from_wide(text, cp::kAnsi, narrow)) return narrow;
  narrow.clear();
  std::string one;
  for (wchar_t c : text) {
    if (cp::from_wide(std::wstring_view(&c, 1), cp::kAnsi, one))
      narrow += one;
    else
      narrow += kNarrowDefaultChar;
  }
  return narrow;
}

std::wstring TrimWhitespaceW(const wchar_t* text, ptrdiff_t length) {
  std::wstring_view view = view_of(text, length);
  size_t begin = 0, end = view.size();
  while (begin < end && is_white_space(view[begin])) ++begin;
  while (end > begin && is_white_space(view[end - 1])) --end;
  return std::wstring(view.substr(begin, end - begin));
}

std::wstring NormalizeNewlinesW(const wchar_t* text, ptrdiff_t length) {
  std::wstring_view view = view_of(text, length);
  std::wstring out;
  out.reserve(view.size());
  for (size_t i = 0; i < view.size(); ++i) {
    if (view[i] == L'\r') {
      out += L"\r\n";
      if (i + 1 < view.size() && view[i + 1] == L'\n') ++i;
    } else if (view[i] == L'\n') {
      out += L"\r\n";
    } else {
      out += view[i];
    }
  }
  return out;
}

std::wstring RemoveNonPrintable(const wchar_t* text, ptrdiff_t length) {
  std::wstring_view view = view_of(text, length);
  std::wstring out;
  out.reserve(view.size());
  for (size_t i = 0; i < view.size(); ++i) {
    const wchar_t c = view[i];
    if (!is_control(c)) {
      out += c;
    } else if (is_white_space(c)) {
      out += L' ';
      if (c == L'\r' && i + 1 < view.size() && view[i + 1] == L'\n') ++i;
    }
  }
  return out;
}

float GetFontVerticalAdjust(const char* face_name, bool allow_registry_override) {
  if (!face_name) return 0.0f;
  if (allow_registry_override) {
    float stored = 0.0f;
    uint32_t size = 0;
    if (ReadSetting(L"v1_font", kCommonSettingsRoot, face_name, &stored, sizeof stored, &size) &&
        size == sizeof stored && !std::isnan(stored))
      return stored;
  }
  for (const FontAdjust& entry : kFontAdjusts)
    if (std::strcmp(entry.face, face_name) == 0) return entry.adjust;
  return 0.0f;
}
