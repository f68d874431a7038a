#pragma once
// The start-up opens the display before anything asks the user or shows a window. On a busy
// machine SDL now and then gives up on a display that answers the next attempt, so a few
// attempts are made before the start-up ends for want of one.
#include <functional>
#include <string>

using DisplayAttempt = std::function<bool(std::string* reason)>;

// True once an attempt opens the display; false, with the last attempt's reason, when none of
// a few (a fifth of a second apart) did.
bool OpenDisplay(std::string* reason, const DisplayAttempt& attempt);
// The same with the window layer's video start as the attempt.
bool OpenDisplay(std::string* reason);
