#pragma once
// What the shell asks of the message windows: whether they are busy, how many pages the log
// holds, and re-applying the message font and the window colour after the settings change.

// A window fade runs or the backlog view exists.
bool IsMessageWindowBusy();
int MessageLogEntryCount();
// Rebuilds both windows' fonts from the message font record (and their ruby fonts later).
void ApplyMessageFont();
// Gives both windows' backgrounds the "WndColor" setting.
void ApplyMessageWindowColor();
