#pragma once
// Scripts name pictures and sounds inside the game's data; a name that would leave it (an
// absolute path, a drive, a ".." part) is refused with a log line naming `command`.
bool IsDataName(const char* command, const char* name);
