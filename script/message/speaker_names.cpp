/*
 * Reads the speaker records once into a process-wide table and formats names with them.
 * FindSpeakerName loads the table on first use and returns a reference into it, which holds until
 * ForgetSpeakerNames drops the table. ParseSpeakerNames checks each display format, and
 * FormatSpeakerName falls back on the plain name where that check failed. It expands the format
 * itself, without a printf call.
 */
#include "script/message/speaker_names.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace {

// A record is 32 bytes of key, 32 of format, then two little-endian 32-bit values at offsets 64
// and 68.
constexpr size_t kRecordSize = 72;
constexpr size_t kTextField = 32;

std::optional<std::vector<SpeakerNameRecord>>& Table() {
  static std::optional<std::vector<SpeakerNameRecord>> table;
  return table;
}

std::string Field(const uint8_t* bytes) {
  // A field that fills all 32 bytes has no terminator, and its length is then the field size.
  const void* end = std::memchr(bytes, 0, kTextField);
  const size_t length = end ? static_cast<const uint8_t*>(end) - bytes : kTextField;
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

uint32_t U32(const uint8_t* bytes) {
  // The top byte is widened first, since shifting a value of 128 or more by 24 would overflow int.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Exactly one conversion, and it is "%s"; "%%" is a plain "%".
bool FormatIsUsable(const std::string& format) {
  // "%%s" holds no conversion, as its first two characters make a plain percent sign, and "%5s" is
  // refused at the 5.
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
    } else if (i + 1 < format.size() && format[i + 1] == 's') {
      ++conversions;
      ++i;
    } else {
      return false;
    }
  }
  return conversions == 1;
}

SpeakerNameRecord BuiltInDefault() { return SpeakerNameRecord{"*", "%s", 0, 0xFFFFFFFF, true}; }

}  // namespace

std::vector<SpeakerNameRecord> ParseSpeakerNames(const uint8_t* data, size_t size) {
  std::vector<SpeakerNameRecord> table;
  // A tail shorter than a record is left out: 150 bytes give 2 records.
  const size_t count = data ? size / kRecordSize : 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = data + i * kRecordSize;
    SpeakerNameRecord parsed{Field(record), Field(record + kTextField), static_cast<int32_t>(U32(record + 64)),
                             U32(record + 68), true};
    parsed.format_usable = FormatIsUsable(parsed.format);
    if (!parsed.format_usable) {
      LogPrintf("mainName.dat: record %zu: the display format needs exactly one %%s; the plain name is shown", i);
    }
    table.push_back(std::move(parsed));
  }
  if (table.empty()) table.push_back(BuiltInDefault());
  return table;
}

const SpeakerNameRecord& FindSpeakerName(const char* name) {
  auto& table = Table();
  if (!table) {
    uint32_t size = 0;
    const char* path = GetResourcePathA(4, "mainName");
    void* data = path ? LoadWholeFile(path, &size, 0) : nullptr;
    std::unique_ptr<void, decltype(&std::free)> held(data, &std::free);
    // A failed load also fills the table, with the built-in default, so it is not tried again
    // until the table is forgotten.
    table = ParseSpeakerNames(static_cast<const uint8_t*>(data), data ? size : 0);
  }
  if (name) {
    // Record 0 is the fallback and is not searched; of equal keys the first one wins.
    for (size_t i = 1; i < table->size(); ++i) {
      if ((*table)[i].key == name) return (*table)[i];
    }
  }
  return table->front();
}

std::string FormatSpeakerName(const SpeakerNameRecord& record, const char* name) {
  const std::string plain = name ? name : "";
  if (!record.format_usable) return plain;
  std::string out;
  for (size_t i = 0; i < record.format.size(); ++i) {
    // With the name "X", "[%s] 5%%" gives "[X] 5%".
    if (record.format[i] == '%' && i + 1 < record.format.size()) {
      out += record.format[i + 1] == 's' ? plain : "%";
      ++i;
    } else {
      out += record.format[i];
    }
  }
  return out;
}

void ForgetSpeakerNames() { Table().reset(); }
