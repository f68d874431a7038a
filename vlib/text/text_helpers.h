#pragma once
// Small text services: the system ANSI code page conversions, and the clean-ups the settings
// dialogs and scripts apply to wide text.
#include <cstddef>
#include <string>
#include <string_view>

// Conversions in the system ANSI code page (932) that, like the system's own, never fail:
// characters the code page lacks become '?', bytes that form no character become U+30FB.
std::wstring AnsiToWide(std::string_view text);
// The same into `wide`, whose storage is kept.
void AnsiToWide(std::string_view text, std::wstring& wide);
std::string WideToAnsi(std::wstring_view text);

// Text is given as pointer and length; -1 means up to the terminating zero, and a null
// pointer gives the empty string.

// Leading and trailing white space removed.
std::wstring TrimWhitespaceW(const wchar_t* text, ptrdiff_t length = -1);
// Every CR LF, lone CR and lone LF becomes CR LF.
std::wstring NormalizeNewlinesW(const wchar_t* text, ptrdiff_t length = -1);
// Control characters dropped, except white-space controls, which become one blank each (CR LF
// together becomes one blank).
std::wstring RemoveNonPrintable(const wchar_t* text, ptrdiff_t length = -1);

// The vertical adjustment of a font face (narrow name, compared exactly). With
// `allow_registry_override` a 4-byte float stored under the face's name in the shared key's
// sub-key "v1_font" wins, unless it is NaN. Faces the built-in table lacks give 0.
float GetFontVerticalAdjust(const char* face_name, bool allow_registry_override);
