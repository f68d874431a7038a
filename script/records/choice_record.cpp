/*
 * Keeps a table of the options taken at each choice point of each script and mirrors it in a save
 * file. RecordChoice loads that file on first use, finds or adds the script's entry, appends an
 * option that is not listed yet and writes the whole table at once. A failed write leaves
 * choice_dirty set, and a later RecordChoice or FlushChoiceRecord tries again. Loading parses into
 * a scratch table, so a damaged file leaves the one in memory as it was.
 */
#include "script/records/choice_record.h"

#include <algorithm>

#include "script/records/record_file.h"
#include "vlib/log.h"

namespace {

constexpr int kChoiceRecordNumber = 901;
bool choice_loaded = false;
bool choice_dirty = false;  // the last write failed

// Layout: u32 N; N x (name, zero byte, u32 P, P x (u32 M, M x u32 option)).
bool ParseChoiceRecord(const std::vector<uint8_t>& image, std::vector<choice_record_t>* table) {
  table->clear();
  // A missing file arrives here as an empty image and counts as an empty table, not as damage.
  if (image.empty()) return true;
  RecordReader reader(image.data(), image.size());
  uint32_t count = 0;
  // An entry takes at least 5 bytes: its zero byte and P. The bound stops a damaged N before the
  // resize: a 12-byte file has 8 bytes left here, so an N of 2 is refused (8 / 5 = 1).
  if (!reader.U32(&count) || count > reader.left() / 5) return false;
  table->resize(count);
  for (choice_record_t& entry : *table) {
    uint32_t points = 0;
    if (!reader.Name(&entry.script) || !reader.U32(&points) || points > reader.left() / 4) return false;
    entry.points.resize(points);
    for (auto& options : entry.points) {
      uint32_t taken = 0;
      if (!reader.U32(&taken) || taken > reader.left() / 4) return false;
      options.resize(taken);
      for (int32_t& option : options) {
        uint32_t value = 0;
        // Needs no check: `taken` was held to left() / 4, so four bytes remain for each option.
        reader.U32(&value);
        option = static_cast<int32_t>(value);
      }
    }
  }
  return true;
}

bool WriteChoiceTable() {
  const std::wstring path = RecordFilePath(kChoiceRecordNumber);
  choice_dirty = !SaveChoiceRecord(path.c_str());
  return !choice_dirty;
}

}  // namespace

std::vector<choice_record_t>& ChoiceRecordTable() {
  static std::vector<choice_record_t> table;
  return table;
}

bool LoadChoiceRecord(const wchar_t* path) {
  std::vector<uint8_t> image;
  bool exists = false;
  if (!ReadRecordFile(path, &image, &exists)) {
    LogPrintf("LoadChoiceRecord: the file cannot be read");
    return false;
  }
  std::vector<choice_record_t> table;
  if (!ParseChoiceRecord(image, &table)) {
    LogPrintf("LoadChoiceRecord: damaged file (%zu bytes)", image.size());
    return false;
  }
  ChoiceRecordTable() = std::move(table);
  return true;
}

bool SaveChoiceRecord(const wchar_t* path) {
  std::vector<uint8_t> image;
  const auto& table = ChoiceRecordTable();
  AppendU32(image, static_cast<uint32_t>(table.size()));
  for (const choice_record_t& entry : table) {
    AppendName(image, entry.script);
    AppendU32(image, static_cast<uint32_t>(entry.points.size()));
    for (const auto& options : entry.points) {
      AppendU32(image, static_cast<uint32_t>(options.size()));
      for (int32_t option : options) AppendU32(image, static_cast<uint32_t>(option));
    }
  }
  return WriteRecordFile(path, image);
}

bool RecordChoice(const char* script_path, int point, int option) {
  if (point < 0) return false;
  if (!choice_loaded) {
    const std::wstring path = RecordFilePath(kChoiceRecordNumber);
    // A failed load leaves choice_loaded false, so nothing is written over the file and the next
    // call reads it again.
    if (!LoadChoiceRecord(path.c_str())) return false;
    choice_loaded = true;
  }
  const std::string key = ScriptRecordKey(script_path);
  auto& table = ChoiceRecordTable();
  auto found = std::find_if(table.begin(), table.end(),
                            [&](const choice_record_t& entry) { return SameScriptRecordKey(entry.script, key); });
  const size_t index = static_cast<size_t>(point);
  if (found != table.end() && index < found->points.size()) {
    const auto& options = found->points[index];
    if (std::find(options.begin(), options.end(), option) != options.end()) {
      if (choice_dirty) WriteChoiceTable();
      return true;
    }
  }
  // emplace_back may move the table's storage, so `found` must not be used after this line.
  choice_record_t* entry = found != table.end() ? &*found : &table.emplace_back(choice_record_t{key, {}});
  // Points passed over get empty lists: point 3 in a new entry makes four lists, the first three
  // empty.
  if (entry->points.size() < index + 1) entry->points.resize(index + 1);
  entry->points[index].push_back(option);
  WriteChoiceTable();
  return true;
}

void ClearChoiceRecord() {
  ChoiceRecordTable().clear();
  // The next RecordChoice reads the file again. Dropping the dirty mark as well keeps a later
  // flush from writing the emptied table.
  choice_loaded = false;
  choice_dirty = false;
}

void FlushChoiceRecord() {
  if (choice_dirty) WriteChoiceTable();
}
