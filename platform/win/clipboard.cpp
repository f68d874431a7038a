/*
 * Moves text between wide strings and SDL's UTF-8 clipboard; both directions need SDL's video
 * subsystem first and give up without it.
 */
#include "platform/win/clipboard.h"

#include <SDL.h>

#include "platform/codepage/codepage.h"
#include "platform/win/window_object.h"

namespace platform::win {

bool SetClipboardUnicodeText(std::wstring_view text) {
  if (!EnsureVideo(nullptr)) return false;
  // The system's text ends at the first zero character.
  const std::wstring_view until_zero = text.substr(0, text.find(L'\0'));
  return SDL_SetClipboardText(codepage::wide_to_utf8(until_zero).c_str()) == 0;
}

std::wstring GetClipboardUnicodeText() {
  if (!EnsureVideo(nullptr) || !SDL_HasClipboardText()) return L"";
  char* text = SDL_GetClipboardText();
  if (!text) return L"";
  std::wstring wide = codepage::utf8_to_wide(text);
  // SDL hands over ownership of the buffer, so it is released once converted.
  SDL_free(text);
  return wide;
}

}  // namespace platform::win
