#pragma once
// The memo pad's text: "memo.txt" (UTF-16LE with a byte-order mark, CR LF line ends) in the
// user's documents folder, loaded once per disguise and saved when the memo pad closes. A text
// that could not be saved is kept in memory and shown by the next memo pad.
#include <string>

#include "platform/win/dialog.h"

inline constexpr int kMemoEditId = 1300;

// A new disguise loads the memo again.
void ForgetMemoLoaded();
// Puts the memo into the dialog's edit (once per disguise).
void LoadMemo(platform::win::Dialog* dialog);
// Writes the edit's text to the memo file when it was loaded in this disguise.
void SaveMemo(platform::win::Dialog* dialog);

// The text kept after a failed save (with its leading U+FEFF); empty when none is kept.
const std::wstring& KeptMemoText();
