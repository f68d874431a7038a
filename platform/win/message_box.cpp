/*
 * Answers a message box call in stages: an installed handler takes it first, an ended session gets
 * the Escape answer, and otherwise SDL shows the box if it can. The type's low bits pick a row of
 * buttons, and that row decides the Return key, the Escape key and the possible answers. Texts are
 * converted to UTF-8 before the first stage, so the handler and SDL receive the same strings.
 */
#include "platform/win/message_box.h"

#include <SDL.h>

#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/win/end_session.h"
#include "platform/win/window.h"
#include "platform/win/window_object.h"

namespace platform::win {
namespace {

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

// Null text and text that fails to convert both become an empty string, so the box can still be
// shown and answered.
std::string ToUtf8(const char* text) {
  std::wstring wide;
  if (!text || !codepage::to_wide(text, codepage::kShiftJis, wide)) return "";
  return codepage::wide_to_utf8(wide);
}

struct Button {
  int id;
  const char* label;  // UTF-8
};

std::vector<Button> ButtonsOf(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}};
    case MB_YESNOCANCEL: return {{IDYES, "はい"}, {IDNO, "いいえ"}, {IDCANCEL, "キャンセル"}};
    case MB_YESNO: return {{IDYES, "はい"}, {IDNO, "いいえ"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "再試行"}, {IDCANCEL, "キャンセル"}};
    default: return {{IDOK, "OK"}};
  }
}

Uint32 IconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

// Before SDL's video starts there is no current driver to ask, so the environment variable that
// would choose it is read; with neither known the box counts as showable.
bool ShowsNothing() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : SDL_getenv("SDL_VIDEODRIVER");
  return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

// The button Escape answers with: Cancel, No of a Yes/No box, the only button; 0 for none.
int EscapeAnswer(const std::vector<Button>& buttons, UINT type) {
  for (const Button& button : buttons) {
    // A Yes/No/Cancel box passes over No and goes on to Cancel, because No counts only when the
    // type is MB_YESNO.
    if (button.id == IDCANCEL || (button.id == IDNO && (type & 0xF) == MB_YESNO) || buttons.size() == 1) {
      return button.id;
    }
  }
  return 0;
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) { Handler() = std::move(handler); }

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  const std::string utf8_text = ToUtf8(text);
  const std::string utf8_caption = ToUtf8(caption);
  if (Handler()) return Handler()(owner, utf8_text, utf8_caption, type);
  const std::vector<Button> buttons = ButtonsOf(type);
  // The system's box runs its own loop, which no signal ends: once the session ends, the answer
  // is the one Escape gives, without a box.
  if (EndSessionRequested()) return EscapeAnswer(buttons, type);
  if (ShowsNothing() || !EnsureVideo(nullptr)) return 0;

  size_t default_index = 0;
  if (type & MB_DEFBUTTON2) default_index = 1;
  if (type & MB_DEFBUTTON3) default_index = 2;
  // A default beyond the row falls back to the first button: MB_DEFBUTTON3 on a Yes/No box gives
  // index 2 with 2 buttons, so Yes takes Return.
  if (default_index >= buttons.size()) default_index = 0;
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    SDL_MessageBoxButtonData button{};
    button.buttonid = buttons[i].id;
    button.text = buttons[i].label;
    if (i == default_index) button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].id == EscapeAnswer(buttons, type)) button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(button);
  }
  SDL_MessageBoxData box{};
  box.flags = IconOf(type);
  box.window = IsWindow(owner) ? owner->sdl : nullptr;
  // SDL is handed bare pointers here, so the two strings and the button list must stay alive and
  // unchanged until SDL_ShowMessageBox returns.
  box.title = utf8_caption.c_str();
  box.message = utf8_text.c_str();
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) return 0;
  if (chosen < 0) {
    // Closed without a button: the escape answer.
    for (const SDL_MessageBoxButtonData& button : data) {
      if (button.flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) return button.buttonid;
    }
    return IDCANCEL;
  }
  return chosen;
}

}  // namespace platform::win
