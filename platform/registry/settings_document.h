#pragma once
// The settings file's text, parsed into sections and values, and written back.
//
// The format, one item a line (lines end in LF; a CR before it is ignored):
//   # comment                          blank lines and comments are not kept
//   [Software\Maker\product\main]      a key; its path in UTF-8, with %XX for the bytes of
//                                      '%', '[', ']' and control characters
//   "Name" = dword 100                 REG_DWORD of 4 bytes, decimal (0x... accepted)
//   "Name" = qword 5                   REG_QWORD of 8 bytes
//   "Name" = string "text"             REG_SZ: the text and its terminating zero
//   "Name" = expand "text"             REG_EXPAND_SZ, likewise
//   "Name" = binary 10 00 ff           REG_BINARY, bytes in hexadecimal
//   "Name" = raw 7 61 00 00 00         any type with any bytes (what the forms above cannot hold)
// Names and texts are quoted as quoted_text.h says. A line that does not follow this is kept
// as it is, and the value it names (when its name can be read) counts as damaged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

struct SettingsEntry {
  std::string name;                 // narrow; empty when a damaged line has no readable name
  bool has_name = false;
  bool damaged = false;
  std::string raw_line;             // the line as read, kept for damaged entries
  uint32_t type = 0;
  std::vector<unsigned char> data;
};

struct SettingsSection {
  std::wstring path;                // parts joined by single backslashes
  bool addressable = true;          // false under a damaged key line: its lines are kept only
  std::string raw_header;           // the key line as read, kept when it is damaged
  std::vector<SettingsEntry> entries;
};

struct SettingsDocument {
  std::vector<SettingsEntry> loose;  // damaged lines before the first key line
  std::vector<SettingsSection> sections;
};

SettingsDocument parse_settings(std::string_view text);
std::string write_settings(const SettingsDocument& document);

// Key paths and names compared as the registry compares them: ASCII letters without regard
// to case (narrow names keep the second byte of code page 932 characters as it is).
std::wstring fold_key_path(std::wstring_view path);
std::string fold_value_name(std::string_view name);

// Splits a key path on backslashes and joins its non-empty parts with single backslashes.
std::wstring normalise_key_path(std::wstring_view path);

}  // namespace platform::registry
