/*
 * Reads X files held in memory back as text, and splits model descriptions into words. A test
 * makes a file object, opens bytes with it to get an enumeration, and flattens that into one line
 * per object, parents before their children. The templates are registered on the file object
 * before any bytes are opened with it. Description splitting stands apart from this and uses plain
 * strings.
 */
#include "tests/platform/xfile/xfile_test_reading.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace xfile_test {
namespace {

void FlattenXData(ID3DXFileData* data, int depth, std::string& out) {
  GUID type{};
  data->GetType(&type);
  size_t nameSize = 0;
  data->GetName(nullptr, &nameSize);
  // The first call asked just for the size, which counts the ending null: "Root" needs 5 bytes
  // here and is cut back to 4 characters below.
  std::string name(nameSize, '\0');
  data->GetName(name.data(), &nameSize);
  name.resize(nameSize - 1);
  size_t size = 0;
  const void* bytes = nullptr;
  data->Lock(&size, &bytes);
  out += std::to_string(depth) + " " + GuidText(type) + " \"" + name + "\"" + (data->IsReference() ? " ref" : "") + " ";
  for (size_t i = 0; i < size; ++i) {
    // Two hex digits and the ending null.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<const uint8_t*>(bytes)[i]);
    out += hex;
  }
  data->Unlock();
  out += "\n";
  // A reference stands for an object defined elsewhere, so going down into it would list that
  // object's children a second time.
  if (data->IsReference()) return;
  size_t children = 0;
  data->GetChildren(&children);
  for (size_t i = 0; i < children; ++i) {
    ComPtr<ID3DXFileData> child;
    if (SUCCEEDED(data->GetChild(i, child.put()))) FlattenXData(child.get(), depth + 1, out);
  }
}

}  // namespace

ComPtr<ID3DXFile> MakeXFile() {
  ComPtr<ID3DXFile> file;
  D3DXFileCreate(file.put());
  file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
  // The template is a char array, and the ending null is not part of its text.
  file->RegisterTemplates(xfile_writer::kMeshMaterialNameTemplate, sizeof xfile_writer::kMeshMaterialNameTemplate - 1);
  return file;
}

HRESULT OpenXFile(ID3DXFile* file, const std::vector<uint8_t>& bytes, ComPtr<ID3DXFileEnumObject>& enumObject,
                  const char* name) {
  D3DXF_FILELOADMEMORY memory{bytes.data(), bytes.size(), name};
  return file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, enumObject.put());
}

std::string FlattenXFile(ID3DXFileEnumObject* enumObject) {
  std::string out;
  size_t count = 0;
  enumObject->GetChildren(&count);
  for (size_t i = 0; i < count; ++i) {
    ComPtr<ID3DXFileData> data;
    // A child that cannot be fetched leaves no line, so it shows up as a difference in the
    // compared text.
    if (SUCCEEDED(enumObject->GetChild(i, data.put()))) FlattenXData(data.get(), 0, out);
  }
  return out;
}

std::string GuidText(const GUID& guid) {
  // The text takes 36 characters and the null.
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<DescriptionLine> SplitDescription(const char* text) {
  std::vector<DescriptionLine> lines;
  std::istringstream in(text);
  std::string row;
  for (int number = 1; std::getline(in, row); ++number) {
    DescriptionLine line{number, {}};
    for (size_t at = 0; at < row.size();) {
      if (row[at] == ' ') {
        ++at;
      } else if (row[at] == '"') {
        const size_t end = row.find('"', at + 1);
        // In the row: mat "two words" 3, the quotes are at 4 and 14, so 9 characters from 5 are
        // taken. An empty pair of quotes still gives an empty word.
        line.words.push_back(row.substr(at + 1, end - at - 1));
        at = end + 1;
      } else {
        // With no blank left, find gives npos, and min turns that into the end of the row.
        const size_t end = std::min(row.find(' ', at), row.size());
        line.words.push_back(row.substr(at, end - at));
        at = end;
      }
    }
    if (!line.words.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace xfile_test
