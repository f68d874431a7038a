#pragma once
// The web addresses behind the help menu's site commands (configuration: one per command).
#include <cstdint>

// The address of a site command, or null for any other command.
const char* WebLinkAddress(uint32_t command);
