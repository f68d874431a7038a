/*
 * Carries text requests through the main window's message queue to the dialog. RequestTextInput
 * posts a request's address, and HandleTextInputMessage looks it up in Posted and blocks while the
 * dialog is open. The caller follows progress through the state of the shared request it got back.
 */
#include "app/window/text_input_request.h"

#include <algorithm>
#include <deque>

#include "app/frame/frame_driver.h"
#include "app/window/main_window.h"
#include "app/window/window_messages.h"
#include "app/window/window_services.h"
#include "platform/win/message_queue.h"

namespace {

std::shared_ptr<INPUTTEXTINFO>& Current() {
  static std::shared_ptr<INPUTTEXTINFO> current;
  return current;
}

// Every posted request stays alive until its message has been handled, so the message never
// names a freed request even when the caller let go of it.
std::deque<std::shared_ptr<INPUTTEXTINFO>>& Posted() {
  static std::deque<std::shared_ptr<INPUTTEXTINFO>> posted;
  return posted;
}

}  // namespace

std::shared_ptr<INPUTTEXTINFO> RequestTextInput(const char* caption, const char* initialText) {
  std::shared_ptr<INPUTTEXTINFO>& current = Current();
  // Only a pending request is cancelled; one whose dialog is already open runs to its end. The
  // cancelled one stays in Posted until its message arrives.
  if (current && current->state == INPUTTEXTINFO::kPending) current->state = INPUTTEXTINFO::kCancelled;
  auto request = std::make_shared<INPUTTEXTINFO>();
  request->caption = caption ? caption : "";
  request->text = initialText ? initialText : "";
  current = request;
  Posted().push_back(request);
  if (!platform::win::PostMessage(mainWindow, kTextInputMessage, 0,
                                  reinterpret_cast<intptr_t>(request.get()))) {
    // No message will come to collect the entry, so it is taken back.
    Posted().pop_back();
  }
  return request;
}

void HandleTextInputMessage(intptr_t lparam) {
  auto& posted = Posted();
  // The address is only compared, so a value that matches no entry is never dereferenced.
  auto found = std::find_if(posted.begin(), posted.end(), [lparam](const auto& request) {
    return reinterpret_cast<intptr_t>(request.get()) == lparam;
  });
  if (found == posted.end()) return;
  // This copy keeps the request alive once its entry is erased. Erasing before the dialog opens
  // matters because messages handled during the modal call may change Posted.
  std::shared_ptr<INPUTTEXTINFO> request = *found;
  posted.erase(found);
  if (request->state == INPUTTEXTINFO::kCancelled) return;
  request->state = INPUTTEXTINFO::kOpen;
  EnableDialogBox(true);
  Services().scenario->run_text_input_dialog(*request);
  EnableDialogBox(false);
  // Set after OK and cancel alike; accepted tells them apart.
  request->state = INPUTTEXTINFO::kDone;
}

void ResetTextInputRequests() {
  Current().reset();
  Posted().clear();
}
