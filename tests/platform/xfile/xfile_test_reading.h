#pragma once
// Opens X files in memory for the tests and flattens what the enumeration shows into text, so
// that two files can be compared object by object.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/xfile/xfile.h"
#include "tools/data/description_lines.h"
#include "tools/xfile_writer/figure_templates.h"

namespace xfile_test {

// A file object with the standard templates and the program's own one registered.
ComPtr<ID3DXFile> MakeXFile();
HRESULT OpenXFile(ID3DXFile* file, const std::vector<uint8_t>& bytes, ComPtr<ID3DXFileEnumObject>& enumObject,
                  const char* name = "test.x");
// One line per object: depth, GUID, name, reference mark, data bytes in hex.
std::string FlattenXFile(ID3DXFileEnumObject* enumObject);
std::string GuidText(const GUID& guid);
std::vector<uint8_t> Bytes(const std::string& text);
// A model description given as text: words split at blanks, double-quoted words kept whole.
std::vector<DescriptionLine> SplitDescription(const char* text);

}  // namespace xfile_test
