/*
 * Remembers which pages of each script were read, as one bit list per script. MarkPageRead loads
 * the file on first use, finds or adds the script's entry, tests the page's bit before setting it
 * and answers whether it was clear. It changes memory only and raises read_dirty; SaveReadRecord
 * writes the table and lowers the mark, at a time its caller chooses. g_ReadPageState holds the
 * outcome of the latest call for other code to read.
 */
#include "script/records/read_record.h"

#include "script/records/record_file.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "vlib/log.h"

ReadPageState g_ReadPageState;

namespace {

constexpr int kReadRecordNumber = 900;
// A script's page numbers index a bit list that the record file keeps whole: a number beyond
// this would grow the list, and the file, by up to 256 MB.
constexpr int kPageLimit = 1 << 20;
bool read_loaded = false;

// Layout: u32 N; N x (name, zero byte, u32 B, B bytes).
bool ParseReadRecord(const std::vector<uint8_t>& image, std::vector<read_record_t>* table) {
  table->clear();
  if (image.empty()) return true;
  RecordReader reader(image.data(), image.size());
  uint32_t count = 0;
  if (!reader.U32(&count)) return false;
  // Each entry takes at least its zero byte and its count.
  if (count > reader.left() / 5) return false;
  table->resize(count);
  for (read_record_t& entry : *table) {
    uint32_t bytes = 0;
    // The byte count needs no bound of its own here, since Bytes refuses a count beyond what is
    // left before it copies.
    if (!reader.Name(&entry.script) || !reader.U32(&bytes) || !reader.Bytes(bytes, &entry.pages)) return false;
  }
  return true;
}

}  // namespace

std::vector<read_record_t>& ReadRecordTable() {
  static std::vector<read_record_t> table;
  return table;
}

bool LoadReadRecord(const wchar_t* path) {
  std::vector<uint8_t> image;
  bool exists = false;
  if (!ReadRecordFile(path, &image, &exists)) {
    LogPrintf("LoadReadRecord: the file cannot be read");
    return false;
  }
  std::vector<read_record_t> table;
  if (!ParseReadRecord(image, &table)) {
    LogPrintf("LoadReadRecord: damaged file (%zu bytes)", image.size());
    return false;
  }
  // Reached only after a full parse, so the table is replaced as a whole or not at all.
  ReadRecordTable() = std::move(table);
  return true;
}

bool SaveReadRecord() {
  std::vector<uint8_t> image;
  const auto& table = ReadRecordTable();
  AppendU32(image, static_cast<uint32_t>(table.size()));
  for (const read_record_t& entry : table) {
    AppendName(image, entry.script);
    AppendU32(image, static_cast<uint32_t>(entry.pages.size()));
    image.insert(image.end(), entry.pages.begin(), entry.pages.end());
  }
  const bool saved = WriteRecordFile(RecordFilePath(kReadRecordNumber).c_str(), image);
  // A failed write keeps read_dirty set, so the caller can see that the bits still wait.
  if (saved) g_ReadPageState.read_dirty = false;
  return saved;
}

bool MarkPageRead(const char* script_path, int page) {
  // Cleared before the early returns, so a refused page does not keep the answer of the page
  // before it.
  g_ReadPageState.page_unread = false;
  if (page < 0) return false;
  if (page >= kPageLimit) {
    LogPrintf("MarkPageRead: page %d of [%s] is beyond the record's %d pages; not recorded", page,
              script_path ? script_path : "", kPageLimit);
    return false;
  }
  if (!read_loaded) {
    const std::wstring path = RecordFilePath(kReadRecordNumber);
    // Without the old table a later save would replace the file by the new bits alone, so a page
    // is not marked until a load succeeds.
    if (!LoadReadRecord(path.c_str())) return false;
    read_loaded = true;
  }
  const std::string key = ScriptRecordKey(script_path);
  auto& table = ReadRecordTable();
  read_record_t* entry = nullptr;
  for (read_record_t& candidate : table) {
    if (SameScriptRecordKey(candidate.script, key)) {
      entry = &candidate;
      break;
    }
  }
  if (!entry) entry = &table.emplace_back(read_record_t{key, {}});
  // Page 13 is byte 1, bit 5 (mask 0x20). A list shorter than two bytes grows to two, and the
  // added bits start as unread.
  const size_t byte = static_cast<size_t>(page) / 8;
  if (entry->pages.size() < byte + 1) entry->pages.resize(byte + 1, 0);
  const uint8_t bit = static_cast<uint8_t>(1u << (page % 8));
  // Has to be read before the bit is set below, or every page would look read.
  g_ReadPageState.page_unread = (entry->pages[byte] & bit) == 0;
  // A page read before changes no bit and so asks for no write.
  if (g_ReadPageState.page_unread) g_ReadPageState.read_dirty = true;
  entry->pages[byte] |= bit;
  if (!ScenarioSettings().msg_skip_unseen() && g_ReadPageState.page_unread) g_SystemFlags[kMsgSkipMode] = 0;
  g_ReadPageState.last_page = page;
  return g_ReadPageState.page_unread;
}

void ClearReadRecord() {
  ReadRecordTable().clear();
  read_loaded = false;
}

void ResetReadPageState() {
  // read_dirty is left alone: a scenario reset does not write the bits, so they still wait for a
  // save.
  g_ReadPageState.page_unread = false;
  g_ReadPageState.last_page = -1;
}
