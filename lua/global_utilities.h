#pragma once
// The twelve global utilities every host start sets in the scripts' globals (directory
// listing, text entry, argument-list helpers, the message-text cleaner, number tests), then
// the bindings bound by name, once per state.
#include <string>
#include <vector>

struct lua_State;

// False without a host.
bool bind_to_global_for_lua();

// The names in the folder that a resource pattern (kind 0) matches: files, or folders.
// A pattern that climbs out (".." or an absolute path) lists nothing and logs why.
std::vector<std::string> ListDirectoryEntries(const char* pattern, bool directories);
// The message text without colour and icon tags and, when asked, without its leading tags.
std::string RemoveNoPrintChar(const std::string& text, bool strip_prefix);
