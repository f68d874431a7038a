// Text form: one member value a line-part, each followed by ';', children indented.
#include <cstdio>

#include "tools/xfile_writer/xfile_encoders.h"

namespace xfile_writer {
namespace {

// Writes one object with its values, references and children in the same order as the binary
// encoder. Each level of nesting indents by one more space.
void AppendTextObject(const XObject& object, int depth, std::string& out) {
  const std::string indent(static_cast<size_t>(depth) * 1, ' ');
  out += indent + object.type;
  if (!object.name.empty()) out += " " + object.name;
  out += " {\n";
  if (!object.values.empty()) out += indent + " ";
  for (const XValue& value : object.values) {
    char number[32];
    switch (value.kind) {
      case XValue::Kind::Float:
        // Nine digits give the float back exactly; a point keeps it from reading as an integer.
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value.real));
        // The value 8 first prints as "8" and is redone as "8.0", while 0.5 and 1e+10 already read
        // as floats and stay as they are.
        if (std::string(number).find_first_of(".e") == std::string::npos)
          std::snprintf(number, sizeof number, "%.1f", static_cast<double>(value.real));
        out += number;
        break;
      case XValue::Kind::String:
        out += "\"" + value.text + "\"";
        break;
      // Dword and Word look alike as text; the template alone tells them apart.
      default:
        std::snprintf(number, sizeof number, "%u", value.integer);
        out += number;
    }
    out += ";";
  }
  if (!object.values.empty()) out += "\n";
  for (const std::string& reference : object.references) out += indent + " { " + reference + " }\n";
  for (const XObject& child : object.children) AppendTextObject(child, depth + 1, out);
  out += indent + "}\n";
}

}  // namespace

std::vector<uint8_t> EncodeXText(const XTree& tree) {
  // The leading newline ends the signature line, which EncodeXFile writes without one.
  std::string out = "\n";
  for (const std::string& declaration : tree.templates) out += declaration + "\n";
  for (const XObject& object : tree.objects) AppendTextObject(object, 0, out);
  return {out.begin(), out.end()};
}

}  // namespace xfile_writer
