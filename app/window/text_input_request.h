#pragma once
// A request for a line of text from the player, answered by the text input dialog that the
// main window shows when its message (0x417) arrives.
#include <cstdint>
#include <memory>
#include <string>

struct INPUTTEXTINFO {
  enum State : int32_t { kPending = 0, kOpen = 1, kShown = 2, kDone = 3, kCancelled = 4 };
  std::string caption;  // code page 932
  std::string text;     // the initial text, then the answer
  int32_t maxLength = 0x7FFFFFFF;
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  int32_t state = kPending;
  uint8_t accepted = 0;  // 1 after OK
};

// Cancels a request still pending, posts a new one to the main window and returns it.
std::shared_ptr<INPUTTEXTINFO> RequestTextInput(const char* caption, const char* initialText);

// The main window's part (message 0x417): the request the message names is opened, shown and
// done. A request that was cancelled before its message arrived is not shown.
void HandleTextInputMessage(intptr_t lparam);

// Forgets every request (tests).
void ResetTextInputRequests();
