#include "vlib/links_record.h"

#include <map>
#include <mutex>
#include <set>

#include "vlib/log.h"

namespace links_record {
namespace {

struct Notes {
  std::mutex mutex;
  std::map<std::string, std::vector<std::string>> left_out;  // by record
  std::set<std::string> logged;
  bool log_calls = false;
};

Notes& TheNotes() {
  static Notes notes;
  return notes;
}

}  // namespace

void NoteInstallation(const char* record, std::vector<const char*> left_out) {
  Notes& notes = TheNotes();
  std::lock_guard lock(notes.mutex);
  // The lookup creates an entry even when nothing was left out, so a fully installed record still
  // appears in InstalledRecords.
  std::vector<std::string>& members = notes.left_out[record];
  members.assign(left_out.begin(), left_out.end());
}

std::vector<std::string> Uninstalled() {
  Notes& notes = TheNotes();
  std::lock_guard lock(notes.mutex);
  std::vector<std::string> result;
  for (const auto& [record, members] : notes.left_out) {
    for (const std::string& member : members) result.push_back(record + "." + member);
  }
  return result;
}

std::vector<std::string> InstalledRecords() {
  Notes& notes = TheNotes();
  std::lock_guard lock(notes.mutex);
  std::vector<std::string> result;
  for (const auto& entry : notes.left_out) result.push_back(entry.first);
  return result;
}

void SetLogUninstalledCalls(bool on) {
  Notes& notes = TheNotes();
  std::lock_guard lock(notes.mutex);
  notes.log_calls = on;
}

bool LogUninstalledCall(const char* record, const char* member) {
  Notes& notes = TheNotes();
  {
    std::lock_guard lock(notes.mutex);
    if (!notes.log_calls) return false;
    if (!notes.logged.insert(std::string(record) + "." + member).second) return true;
  }
  // The lock is released by now, so writing the log does not hold up other users of the notes.
  LogPrintf("%s.%s: not installed", record, member);
  return true;
}

}  // namespace links_record
