#pragma once
// An X file to be written: the templates it declares (as X-file text) and its data objects,
// each with its member values in template order.
#include <cstdint>
#include <string>
#include <vector>

namespace xfile_writer {

enum class XEncoding { Text, Binary, Compressed };

struct XValue {
  enum class Kind : uint8_t { Dword, Word, Float, String } kind = Kind::Dword;
  uint32_t integer = 0;
  float real = 0;
  std::string text;
};

struct XObject {
  std::string type;
  std::string name;
  std::vector<XValue> values;
  // Names of objects this one refers to, written before its children.
  std::vector<std::string> references;
  std::vector<XObject> children;

  XObject& Dword(uint32_t v);
  XObject& Word(uint32_t v);
  XObject& Float(float v);
  XObject& String(std::string v);
};

struct XTree {
  // Whole `template Name { ... }` declarations, one a string.
  std::vector<std::string> templates;
  std::vector<XObject> objects;
};

// The file's bytes in the encoding asked for; compressed files hold the binary form.
std::vector<uint8_t> EncodeXFile(const XTree& tree, XEncoding encoding);

}  // namespace xfile_writer
