#pragma once
// Scripts voice or replace the menu sounds through the global table `system_voice`: a function
// under the event's name that returns true has taken the sound over.
namespace velkor::save {

// False, after playing `fallback` (when not null), unless the script's function returned true.
bool SystemVoice(const char* name, const char* fallback);

}  // namespace velkor::save
