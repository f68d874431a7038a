#pragma once
// What the read-page and choice records share: the script key, a bounded reader of their file
// images and the writers of their little-endian fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file title of a script path (no folder, no extension).
std::string ScriptRecordKey(const char* script_path);
// Keys compare case-insensitively.
bool SameScriptRecordKey(const std::string& a, const std::string& b);

// Reads fields of a file image, never past its end.
class RecordReader {
 public:
  RecordReader(const uint8_t* data, size_t size) : data_(data), left_(size) {}
  bool U32(uint32_t* value);
  // Bytes up to the next zero byte, which is consumed; false when there is none.
  bool Name(std::string* name);
  bool Bytes(size_t count, std::vector<uint8_t>* out);
  size_t left() const { return left_; }

 private:
  const uint8_t* data_;
  size_t left_;
};

void AppendU32(std::vector<uint8_t>& image, uint32_t value);
void AppendName(std::vector<uint8_t>& image, const std::string& name);

// The whole file (false: unreadable); a missing file is reported through `exists`.
bool ReadRecordFile(const wchar_t* path, std::vector<uint8_t>* image, bool* exists);
bool WriteRecordFile(const wchar_t* path, const std::vector<uint8_t>& image);
// The path of save file `number` ("save\save%03d.dat" in the user's folder).
std::wstring RecordFilePath(int number);
