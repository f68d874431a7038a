/*
 * Turns a save body into its flat byte layout and back, and carries those bytes to and from
 * compressed files. Writing runs SerialiseSaveBody and hands the result to SaveZippedFile. Reading
 * runs ReadSaveBodyBytes, which bounds the file and its claimed size before inflating, and then
 * ParseSaveBody; an empty vector between the two means failure. The resume area passes through the
 * body as plain bytes, with BuildResumeArea and ParseResumeArea converting it separately.
 */
#include "save/format/save_body.h"
#include "save/format/little_endian.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/safe_save.h"
#include "vlib/files/zf_container.h"

namespace velkor::save {
namespace {

constexpr size_t kReserve = 2048;
constexpr size_t kDataLengthOffset = kSaveHeaderSize;
constexpr size_t kDataOffset = kSaveHeaderSize + 4;
// Deflate's stored blocks add a few bytes per 16 KiB; a file larger than this holds no body.
constexpr uint32_t kMaxSaveFileSize = kMaxSaveBodySize + (1u << 20);



// Holds the logging switch at 0 for one scope. The destructor puts back the earlier value, so
// early returns restore it and nested scopes unwind in order.
struct LogSilence {
  LogSilence() : saved(loggingEnabled) { loggingEnabled = 0; }
  ~LogSilence() { loggingEnabled = saved; }
  int saved;
};

}  // namespace

void CopyTextField(char* field, size_t capacity, const char* text) {
  std::memset(field, 0, capacity);
  if (!text || capacity == 0) return;
  std::strncpy(field, text, capacity - 1);
}

std::string TextField(const char* field, size_t capacity) {
  const void* end = std::memchr(field, 0, capacity);
  return std::string(field, end ? static_cast<const char*>(end) - field : capacity);
}

std::vector<uint8_t> SerialiseSaveBody(const SaveBody& body) {
  std::vector<uint8_t> out;
  out.reserve(std::max(kReserve, kDataOffset + 4 + body.data.size() + body.resume.size()));
  const auto* header = reinterpret_cast<const uint8_t*>(&body.header);
  out.insert(out.end(), header, header + kSaveHeaderSize);
  AppendU32(out, static_cast<uint32_t>(body.data.size()));
  out.insert(out.end(), body.data.begin(), body.data.end());
  AppendU32(out, static_cast<uint32_t>(body.resume.size()));
  out.insert(out.end(), body.resume.begin(), body.resume.end());
  // The total is known only after both areas are appended, so it overwrites the size word in the
  // output; body.header keeps its own value. Ten data bytes and no resume area give 208 + 4 + 10 +
  // 4 = 226.
  const auto total = static_cast<uint32_t>(out.size());
  std::memcpy(out.data(), &total, 4);
  return out;
}

bool ParseSaveBody(const uint8_t* bytes, size_t size, SaveBody& body, const char* what) {
  body = SaveBody{};
  if (!bytes || size < kDataOffset) {
    LogPrintf("%s:%s: error. body of %zu bytes is shorter than its header (%zu)", "saveload", what, size,
              kDataOffset);
    return false;
  }
  std::memcpy(&body.header, bytes, kSaveHeaderSize);
  const uint32_t data_length = ReadU32(bytes + kDataLengthOffset);
  size_t cursor = kDataOffset;
  // The length is compared with what remains instead of being added to the offset, so a huge value
  // cannot wrap. The check above guarantees size is at least 212; a 300-byte body leaves room for
  // 88 data bytes.
  if (data_length != 0 && data_length <= size - kDataOffset) {
    body.data.reserve(std::max<size_t>(kReserve, data_length));
    body.data.assign(bytes + kDataOffset, bytes + kDataOffset + data_length);
    cursor += data_length;
  }
  // A body that ends before a full resume length still parses, with an empty resume area.
  if (body.header.version >= 2 && size - cursor >= 4) {
    const uint32_t resume_length = ReadU32(bytes + cursor);
    cursor += 4;
    if (resume_length != 0 && resume_length <= size - cursor)
      body.resume.assign(bytes + cursor, bytes + cursor + resume_length);
  }
  return true;
}

bool WriteSaveBody(const wchar_t* path, const SaveBody& body, bool flush) {
  const std::vector<uint8_t> bytes = SerialiseSaveBody(body);
  return SaveZippedFile(path, bytes.data(), bytes.size(), flush);
}

std::vector<uint8_t> ReadSaveBodyBytes(const wchar_t* path) {
  if (!path) return {};
  uint32_t size = 0;
  void* file = LoadWholeFile(path, &size, kMaxSaveFileSize + 1);
  if (!file) return {};
  std::vector<uint8_t> raw;
  const auto* bytes = static_cast<const uint8_t*>(file);
  // Both tests come before ZipToByte: the file must hold the container header before bytes 4 to 7
  // are read as the claimed body size, and that claim must lie between 212 bytes and 64 MiB.
  if (size < kZipHeaderSize || size > kMaxSaveFileSize) {
    LogPrintf("%s:%s: error. file of %u bytes is not a save body", "saveload", "ReadSaveBody", size);
  } else if (const uint32_t claimed = ReadU32(bytes + 4); claimed < kDataOffset || claimed > kMaxSaveBodySize) {
    LogPrintf("%s:%s: error. body size %u outside %zu..%u", "saveload", "ReadSaveBody", claimed, kDataOffset,
              kMaxSaveBodySize);
  } else {
    uint32_t raw_size = 0;
    void* inflated = ZipToByte(bytes, size, &raw_size);
    if (inflated) {
      // The inflated size is tested apart from the claim. The returned vector is therefore either
      // empty or at least 212 bytes long, which ReadSaveBodyVersion relies on when it reads two
      // header words unchecked.
      if (raw_size < kDataOffset) {
        LogPrintf("%s:%s: error. body of %u bytes is shorter than its header (%zu)", "saveload", "ReadSaveBody",
                  raw_size, kDataOffset);
      } else {
        const auto* first = static_cast<const uint8_t*>(inflated);
        raw.assign(first, first + raw_size);
      }
      std::free(inflated);
    }
  }
  std::free(file);
  return raw;
}

bool ReadSaveBody(const wchar_t* path, SaveBody& body) {
  body = SaveBody{};
  const std::vector<uint8_t> raw = ReadSaveBodyBytes(path);
  if (raw.empty()) return false;
  return ParseSaveBody(raw.data(), raw.size(), body, "ReadSaveBody");
}

uint32_t ReadSaveBodyVersion(const wchar_t* path) {
  LogSilence silence;
  const std::vector<uint8_t> raw = ReadSaveBodyBytes(path);
  if (raw.empty()) return 0;
  const uint32_t size = ReadU32(raw.data());
  const uint32_t version = ReadU32(raw.data() + 4);
  // A zero size word counts as unreadable, whatever the version word says.
  return size == 0 ? 0 : version;
}

std::vector<uint8_t> BuildResumeArea(const ResumeArea& area) {
  std::vector<uint8_t> out;
  // A 12-byte head is followed by 8 bytes per entry, so three entries take 36 bytes.
  out.reserve(12 + 8 * area.entries.size());
  AppendU32(out, 1);
  AppendU32(out, area.page_count);
  AppendU32(out, static_cast<uint32_t>(area.entries.size()));
  for (const ResumeEntry& entry : area.entries) {
    AppendU32(out, static_cast<uint32_t>(entry.result));
    AppendU32(out, static_cast<uint32_t>(entry.code));
  }
  return out;
}

bool ParseResumeArea(const std::vector<uint8_t>& area, ResumeArea& out) {
  out = ResumeArea{};
  if (area.size() < 12) return false;
  const uint32_t count = ReadU32(area.data() + 8);
  // Dividing the remaining bytes avoids an overflow in count * 8 and bounds the resize below. A
  // 36-byte area admits up to (36 - 12) / 8 = 3 entries; bytes after the counted entries are
  // ignored.
  if (count > (area.size() - 12) / 8) return false;
  out.page_count = ReadU32(area.data() + 4);
  out.entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = area.data() + 12 + 8 * static_cast<size_t>(i);
    out.entries[i] = {static_cast<int32_t>(ReadU32(p)), static_cast<int32_t>(ReadU32(p + 4))};
  }
  return true;
}

}  // namespace velkor::save
