#pragma once
// The base addresses of the maker's servers: strings (REG_SZ) of the "main" key, read at each
// use so a change needs no restart.
//   "InfoServerUrl"   - the information server (rules, screenshot posts, script requests)
//   "UpdateServerUrl" - the update server
// Both are absolute http or https addresses that end with a slash (one is added when missing).
// Neither has a default: while one is unset, every request to that server fails at once with
// one log line, and the game carries on as it does with the network switched off.
#include <string>

inline constexpr const char* kInfoServerUrlSetting = "InfoServerUrl";
inline constexpr const char* kUpdateServerUrlSetting = "UpdateServerUrl";

// False (logged with `requester` at the head of the line) when the address is unset or unusable.
bool GetInfoServerUrl(std::string& url, const char* requester);
bool GetUpdateServerUrl(std::string& url, const char* requester);
