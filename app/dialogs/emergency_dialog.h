#pragma once
// The dialog shown at start-up when the previous run did not end cleanly, and the support
// report: the previous run's log and a prepared text on the clipboard, and a prepared mail.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/dialog.h"

// The support mail's address (configuration).
inline constexpr const char* kSupportMailAddress = "support@example.com";

platform::win::INT_PTR EmergencyDialogProc(platform::win::Dialog* dialog, platform::win::UINT message,
                                           platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// Shows the emergency dialog modally: 1 starts the game ("SafetyQuit" then is 0), 2 goes back
// to the desktop; -1 when it cannot be shown.
int ShowEmergencyDialog();

// The log file followed by "support.txt" onto the clipboard as Unicode text, then the user's
// mail program with a mail that asks for it to be pasted.
void SendSupportReport();

// The mail's address: mailto with the subject (the file description and ":サポート依頼") and
// the body that asks to paste the report, in code page 932 as the system forms it.
std::string BuildSupportMailAddress();
// The bytes of two UTF-16LE files and a closing zero as text: a trailing odd byte is dropped,
// an unpaired surrogate becomes U+FFFD.
std::wstring Utf16BytesToText(const std::vector<uint8_t>& bytes);
