#pragma once
// Modal message boxes with the types and answers of MessageBoxA. Texts are code page 932.
#include <functional>
#include <string>

#include "platform/win/types.h"

namespace platform::win {

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows the box and returns the button chosen (Escape or closing the box chooses Cancel or No),
// or 0 when no box can be shown: with the offscreen and dummy video drivers nothing is shown.
// Once the session has ended, no box is shown and the answer is Escape's.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Answers every message box in place of the system (tests); texts arrive as UTF-8. An empty
// handler restores the system's boxes.
using MessageBoxHandler =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform::win
