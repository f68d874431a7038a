#pragma once
// The settings file on disk: where it lives, reading it when it changed, and replacing it
// atomically after a change. Calls from several threads are serialised; changes from several
// processes are serialised by a lock file beside it.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/registry/settings_document.h"

namespace platform::registry {

// $XDG_CONFIG_HOME/Ostrelan/registry.txt (default ~/.config/...), looked up on every call.
std::string settings_file_path();

// Runs `visit` on the current settings. A file that cannot be read gives its error without
// calling `visit` (a missing file is an empty document).
uint32_t read_settings(const std::function<uint32_t(const SettingsDocument&)>& visit);

// Runs `change` on the newest settings; when it sets `changed`, the file is replaced. The
// result is `change`'s unless the write fails. When another process's change holds the lock
// file longer than the wait (5 s), nothing is changed and the result is kErrorLockViolation.
uint32_t change_settings(const std::function<uint32_t(SettingsDocument&, bool& changed)>& change);
// The wait for another process's change (tests shorten it).
void set_change_lock_wait_ms(uint32_t milliseconds);

}  // namespace platform::registry
