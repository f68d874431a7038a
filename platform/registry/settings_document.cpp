/*
 * Turns the settings text into a SettingsDocument and back again. parse_settings walks the lines:
 * a key line opens a section, and the value lines after it go into the section opened last.
 * write_settings makes the reverse trip, with value_line choosing a readable form where the bytes
 * fit one and the raw form otherwise. Lines that fail to parse stay in the document as raw text
 * and are written back from it. The small readers share one index into the line, each moving it
 * past what it consumed.
 */
#include "platform/registry/settings_document.h"

#include <cstdio>

#include "platform/codepage/codepage.h"
#include "platform/registry/quoted_text.h"
#include "platform/registry/registry.h"

namespace platform::registry {
namespace {

namespace cp = platform::codepage;

// Every line starts with '#', so parse_settings drops the header on reading and copies of it do
// not pile up with each write.
constexpr char kFileHeader[] =
    "# Per-user settings (HKEY_CURRENT_USER), one value a line:\n"
    "#   \"name\" = dword 1 | qword 1 | string \"text\" | expand \"text\" | binary 0a ff | raw <type> 0a ff\n"
    "# Texts are UTF-8; \\xHH stands for a byte of narrow text that has no character of its own.\n"
    "# When a name appears twice in a key, the later line counts.\n";

bool is_space(char c) { return c == ' ' || c == '\t'; }

void skip_spaces(std::string_view line, size_t& i) {
  while (i < line.size() && is_space(line[i])) ++i;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view read_word(std::string_view line, size_t& i) {
  const size_t start = i;
  while (i < line.size() && ((line[i] >= 'a' && line[i] <= 'z') || (line[i] >= 'A' && line[i] <= 'Z'))) ++i;
  return line.substr(start, i - start);
}

// Decimal, or hexadecimal after 0x; false on overflow of `limit`.
bool read_number(std::string_view line, size_t& i, uint64_t limit, uint64_t& value) {
  value = 0;
  const bool hex = i + 1 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X');
  if (hex) i += 2;
  const size_t start = i;
  const uint64_t base = hex ? 16 : 10;
  while (i < line.size()) {
    const int digit = hex ? hex_digit_value(line[i]) : (line[i] >= '0' && line[i] <= '9' ? line[i] - '0' : -1);
    if (digit < 0) break;
    // Tested before multiplying, so the new value can neither wrap nor pass the limit. With limit
    // 4294967295 in decimal and value 429496729, a next digit 5 gives 4294967290 / 10 = 429496729
    // and is accepted, while 6 gives 429496728 and is refused.
    if (value > (limit - static_cast<uint64_t>(digit)) / base) return false;
    value = value * base + static_cast<uint64_t>(digit);
    ++i;
  }
  // At least one digit is needed, so an empty field or a bare 0x is refused.
  return i > start;
}

// Reads digit pairs separated by blanks up to the end of the line. No pairs at all is a valid,
// empty value; "0a ff" gives two bytes, but "0aff" is refused because no blank follows the first
// pair.
bool read_hex_bytes(std::string_view line, size_t& i, std::vector<unsigned char>& bytes) {
  for (;;) {
    skip_spaces(line, i);
    if (i >= line.size()) return true;
    if (i + 1 >= line.size()) return false;
    const int high = hex_digit_value(line[i]), low = hex_digit_value(line[i + 1]);
    if (high < 0 || low < 0) return false;
    if (i + 2 < line.size() && !is_space(line[i + 2])) return false;
    bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    i += 2;
  }
}

void put_little_endian(std::vector<unsigned char>& bytes, uint64_t value, int count) {
  for (int k = 0; k < count; ++k) bytes.push_back(static_cast<unsigned char>(value >> (8 * k)));
}

uint64_t get_little_endian(const std::vector<unsigned char>& bytes) {
  uint64_t value = 0;
  for (size_t k = bytes.size(); k-- > 0;) value = (value << 8) | bytes[k];
  return value;
}

// The data part of a value line, from `i` to the end.
bool read_data(std::string_view line, size_t i, SettingsEntry& entry) {
  skip_spaces(line, i);
  const std::string_view kind = read_word(line, i);
  skip_spaces(line, i);
  uint64_t number = 0;
  if (kind == "dword" || kind == "qword") {
    const bool dword = kind == "dword";
    if (!read_number(line, i, dword ? 0xFFFFFFFFull : ~0ull, number)) return false;
    entry.type = dword ? kTypeDword : kTypeQword;
    put_little_endian(entry.data, number, dword ? 4 : 8);
  } else if (kind == "string" || kind == "expand") {
    std::string text;
    if (!unquote_narrow_text(line, i, text)) return false;
    entry.type = kind == "string" ? kTypeString : kTypeExpandString;
    entry.data.assign(text.begin(), text.end());
    // The zero is not in the quoted text but belongs to the value, so "ab" is stored as 61 62 00,
    // 3 bytes.
    entry.data.push_back(0);
  } else if (kind == "binary") {
    entry.type = kTypeBinary;
    if (!read_hex_bytes(line, i, entry.data)) return false;
  } else if (kind == "raw") {
    if (!read_number(line, i, 0xFFFFFFFFull, number)) return false;
    entry.type = static_cast<uint32_t>(number);
    // Without this check "raw 7ff" would be read as type 7 with the byte ff.
    if (i < line.size() && !is_space(line[i])) return false;
    if (!read_hex_bytes(line, i, entry.data)) return false;
  } else {
    return false;
  }
  skip_spaces(line, i);
  // Leftover text damages the line: in "dword 12ab" the number ends after 12 and the index stops
  // short of the end.
  return i == line.size();
}

SettingsEntry parse_value_line(std::string_view line) {
  SettingsEntry entry;
  size_t i = 0;
  skip_spaces(line, i);
  if (unquote_narrow_text(line, i, entry.name)) {
    entry.has_name = true;
    skip_spaces(line, i);
    if (i < line.size() && line[i] == '=' && read_data(line, i + 1, entry)) return entry;
  }
  // read_data may have set a type and part of the data before failing, so both are cleared. A name
  // that was read stays, with has_name true, so the damage can be tied to that value.
  entry.damaged = true;
  entry.raw_line = std::string(line);
  entry.type = 0;
  entry.data.clear();
  return entry;
}

bool parse_key_line(std::string_view line, std::wstring& path) {
  size_t end = line.size();
  while (end > 0 && is_space(line[end - 1])) --end;
  if (end < 2 || line[0] != '[' || line[end - 1] != ']') return false;
  std::string utf8;
  for (size_t i = 1; i + 1 < end; ++i) {
    const char c = line[i];
    if (c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20) return false;
    if (c != '%') {
      utf8 += c;
      continue;
    }
    // Both digits must come before the closing bracket: in "[%5B]" end is 5 and i is 1, so 4 < 5
    // passes, while "[%5]" has end 4 and is refused.
    if (i + 3 >= end) return false;
    const int high = hex_digit_value(line[i + 1]), low = hex_digit_value(line[i + 2]);
    if (high < 0 || low < 0) return false;
    utf8 += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Escapes stand for UTF-8 bytes, so conversion waits until the whole path is decoded. An empty
  // result from non-empty bytes counts as a failure.
  const std::wstring wide = cp::utf8_to_wide(utf8);
  if (wide.empty() && !utf8.empty()) return false;
  path = normalise_key_path(wide);
  return true;
}

std::string key_line(const std::wstring& path) {
  std::string line = "[";
  for (char c : cp::wide_to_utf8(path)) {
    const auto byte = static_cast<unsigned char>(c);
    // Left as they are, '%' and the brackets would be misread by parse_key_line, and a line feed
    // would split the key line in two.
    if (c == '%' || c == '[' || c == ']' || byte < 0x20 || byte == 0x7F) {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      line += escape;
    } else {
      line += c;
    }
  }
  return line + "]";
}

std::string hex_list(const std::vector<unsigned char>& data) {
  std::string out;
  for (unsigned char byte : data) {
    char pair[4];
    std::snprintf(pair, sizeof pair, " %02x", byte);
    out += pair;
  }
  return out;
}

// A string value's data holds its text and one terminating zero, and no other zero.
bool is_plain_string(const std::vector<unsigned char>& data) {
  if (data.empty() || data.back() != 0) return false;
  for (size_t k = 0; k + 1 < data.size(); ++k)
    if (data[k] == 0) return false;
  return true;
}

// A named form is used only when the bytes fit it. A dword holding just 01 02 is written as "raw 4
// 01 02", and a string without its final zero also goes out as raw, so reading it back adds
// nothing.
std::string value_line(const SettingsEntry& entry) {
  if (entry.damaged) return entry.raw_line;
  std::string line = quote_narrow_text(entry.name) + " = ";
  const auto& data = entry.data;
  if (entry.type == kTypeDword && data.size() == 4) return line + "dword " + std::to_string(get_little_endian(data));
  if (entry.type == kTypeQword && data.size() == 8) return line + "qword " + std::to_string(get_little_endian(data));
  if ((entry.type == kTypeString || entry.type == kTypeExpandString) && is_plain_string(data)) {
    const std::string text(data.begin(), data.end() - 1);
    return line + (entry.type == kTypeString ? "string " : "expand ") + quote_narrow_text(text);
  }
  if (entry.type == kTypeBinary) return line + "binary" + hex_list(data);
  return line + "raw " + std::to_string(entry.type) + hex_list(data);
}

}  // namespace

std::wstring normalise_key_path(std::wstring_view path) {
  std::wstring out;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == L'\\') {
      if (i > start) {
        if (!out.empty()) out += L'\\';
        out += path.substr(start, i - start);
      }
      start = i + 1;
    }
  }
  return out;
}

std::wstring fold_key_path(std::wstring_view path) {
  std::wstring out(path);
  for (wchar_t& c : out)
    if (c >= L'a' && c <= L'z') c = c - L'a' + L'A';
  return out;
}

// In the bytes 83 61 62 the pair 83 61 is stepped over, and only 62 is folded, to 42.
std::string fold_value_name(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;  // the second byte of a two-byte character may look like a letter
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

SettingsDocument parse_settings(std::string_view text) {
  SettingsDocument document;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    size_t first = 0;
    skip_spaces(line, first);
    if (first == line.size() || line[first] == '#') continue;
    if (line[first] == '[') {
      SettingsSection section;
      // A damaged key line still opens a section; otherwise the values below it would join the key
      // above.
      if (!parse_key_line(line.substr(first), section.path)) {
        section.addressable = false;
        section.raw_header = std::string(line);
      }
      document.sections.push_back(std::move(section));
      continue;
    }
    SettingsEntry entry = parse_value_line(line);
    if (document.sections.empty()) {
      // write_settings prints loose entries from raw_line alone, so a well-formed line must be
      // given one here.
      if (!entry.damaged) {
        entry.damaged = true;  // a value outside every key
        entry.has_name = false;
        entry.raw_line = std::string(line);
      }
      document.loose.push_back(std::move(entry));
    } else {
      document.sections.back().entries.push_back(std::move(entry));
    }
  }
  return document;
}

std::string write_settings(const SettingsDocument& document) {
  std::string text = kFileHeader;
  // Loose lines go before the first key line; further down they would be read back as part of a
  // key.
  for (const SettingsEntry& entry : document.loose) text += entry.raw_line + "\n";
  for (const SettingsSection& section : document.sections) {
    text += "\n";
    text += section.addressable ? key_line(section.path) : section.raw_header;
    text += "\n";
    for (const SettingsEntry& entry : section.entries) text += value_line(entry) + "\n";
  }
  return text;
}

}  // namespace platform::registry
