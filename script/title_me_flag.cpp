/*
 * Records nothing: both arguments are ignored and no state changes.
 */
#include "script/title_me_flag.h"

bool Title::SetMeFlag(const char*, bool) { return false; }
