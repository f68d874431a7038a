/*
 * Finds field records by name in a sorted table and, separately, rebuilds model paths from their
 * folder and file parts. A name is upper-cased as CP932 text and then searched by whole
 * characters, in the order the table must have. Missing, overlong and unknown names fall back to
 * the default record, whose address is cached for the current table block. Lookups by name return
 * a copy, while the default is returned by reference.
 */
#include "battle_records/field_info.h"

#include <cmath>
#include <cstring>
#include <span>

#include "vlib/text/cp932_case.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/records/fld_table_list.h"

namespace velkor {

namespace {

constexpr std::size_t kOutputLimit = 32767;

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string split_model_path(std::string_view path) {
  std::size_t file_at = path.size();
  while (file_at > 0 && !is_separator(path[file_at - 1])) --file_at;
  const std::string_view file = path.substr(file_at);
  std::string_view folder = path.substr(0, file_at);
  // Without a separator the whole path serves as folder and file alike: "abc" becomes "abc\abc".
  if (folder.empty()) {
    folder = path;
  } else if (folder.size() > 1 && folder.back() == '\\') {
    // The join adds a backslash again, so "a\b\c" splits into "a\b" and "c" and comes back
    // unchanged.
    folder.remove_suffix(1);
  }
  std::string joined;
  joined.reserve(folder.size() + 1 + file.size());
  joined.append(folder).append(1, '\\').append(file);
  if (joined.size() > kOutputLimit) joined.resize(kOutputLimit);
  return joined;
}

}  // namespace velkor

namespace velkor::stratum {

namespace {

constexpr std::size_t kQueryLimit = 255;
constexpr std::size_t kNameSize = sizeof(fieldinf_t::name);

// The multibyte comparison of the table order: a lead byte and its trail byte are one 16-bit
// character; the stored name ends at its field's end.
std::uint32_t next_character(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] == '\0') return 0;
  const auto byte = static_cast<std::uint8_t>(text[at++]);
  if (!IsCp932LeadByte(byte)) return byte;
  // A lead byte with nothing after it counts as the end of the name.
  if (at >= text.size() || text[at] == '\0') return 0;
  // Bytes 0x83 and 0x41 become 0x8341, which sorts above any single-byte character.
  return static_cast<std::uint32_t>(byte) << 8 | static_cast<std::uint8_t>(text[at++]);
}

int compare_names(std::string_view left, std::string_view right) {
  std::size_t left_at = 0;
  std::size_t right_at = 0;
  for (;;) {
    const std::uint32_t a = next_character(left, left_at);
    const std::uint32_t b = next_character(right, right_at);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

std::string_view name_of(const fieldinf_t& record) {
  // A name that fills its whole field has no terminator, so the length is bounded by the field.
  return {record.name, strnlen(record.name, kNameSize)};
}

const fieldinf_t* find_exact(std::string_view key) {
  std::span<fieldinf_t> records = fld_table<fieldinf_t>().records();
  std::size_t first = 0;
  std::size_t count = records.size();
  while (count > 0) {
    const std::size_t half = count / 2;
    if (compare_names(name_of(records[first + half]), key) < 0) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  // The search stops at the first record not below the key; if the key is not below that record
  // either, the two are equal.
  if (first == records.size() || compare_names(key, name_of(records[first])) < 0) return nullptr;
  return &records[first];
}

// The default record's address, valid for the table block it was found in: a reload of the
// table (a new game data set) makes the search run again rather than read a freed block.
struct default_cache_t {
  const fieldinf_t* record = nullptr;
  const fieldinf_t* block = nullptr;
};
default_cache_t default_cache;

}  // namespace

basic_string_t<char> normalize_model_path(const char* path) {
  const std::string joined = split_model_path(path ? std::string_view(path) : std::string_view());
  return basic_string_t<char>(joined);
}

const fieldinf_t& default_field_info() {
  static const fieldinf_t kEmpty{};
  const fieldinf_t* block = fld_table<fieldinf_t>().records().data();
  // The block is compared before the cached record is read, because a replaced block may be gone.
  // The name test then covers new data loaded at the same address.
  if (default_cache.record && default_cache.block == block && default_cache.record->name[0] == '\0')
    return *default_cache.record;
  default_cache = {find_exact(std::string_view()), block};
  // A failed search leaves the cached record null, so the next call searches again.
  if (!default_cache.record) return kEmpty;
  return *default_cache.record;
}

fieldinf_t find_field_info(const char* name) {
  if (!name || name[0] == '\0') return default_field_info();
  // Reading one character past the limit is enough to tell an overlong name, which gets the
  // default record instead of being cut.
  const std::size_t length = strnlen(name, kQueryLimit + 1);
  if (length > kQueryLimit) return default_field_info();
  const std::string key = UpperCaseCp932(std::string_view(name, length));
  const fieldinf_t* found = find_exact(key);
  if (!found) return default_field_info();
  fieldinf_t copy = *found;
  // NaN marks a value to be taken from the default record; only the copy is changed, and its other
  // fields stay its own.
  if (std::isnan(copy.value)) copy.value = default_field_info().value;
  return copy;
}

}  // namespace velkor::stratum
