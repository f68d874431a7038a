#pragma once
// Which options the reader has taken at each choice point, per script, kept in save901.dat.
#include <cstdint>
#include <string>
#include <vector>

struct choice_record_t {
  std::string script;                        // file title of the script
  std::vector<std::vector<int32_t>> points;  // options in the order first taken
};

std::vector<choice_record_t>& ChoiceRecordTable();

// Records an option (true also when it was recorded before) and writes the table.
bool RecordChoice(const char* script_path, int point, int option);
bool LoadChoiceRecord(const wchar_t* path);
bool SaveChoiceRecord(const wchar_t* path);
void ClearChoiceRecord();
// Writes the table again when its last write failed (shutdown).
void FlushChoiceRecord();
