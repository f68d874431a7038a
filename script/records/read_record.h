#pragma once
// Which scenario pages the reader has read, per script, kept across sessions in save900.dat.
#include <cstdint>
#include <string>
#include <vector>

struct read_record_t {
  std::string script;          // file title of the script
  std::vector<uint8_t> pages;  // page n is bit n % 8 of byte n / 8
};

struct ReadPageState {
  bool page_unread = false;
  bool read_dirty = false;  // bits not yet written
  int last_page = -1;
};
extern ReadPageState g_ReadPageState;

std::vector<read_record_t>& ReadRecordTable();

// Marks a page read; true when it was unread. With "MsgSkipUnseen" off an unread page ends SKIP.
bool MarkPageRead(const char* script_path, int page);
// Writes save900.dat; a success clears read_dirty.
bool SaveReadRecord();
// Replaces the table by a file's; a damaged file changes nothing and logs one line.
bool LoadReadRecord(const wchar_t* path);
// Empties the table and forgets that it was loaded.
void ClearReadRecord();
// The scenario reset: no unread page, no last page.
void ResetReadPageState();
