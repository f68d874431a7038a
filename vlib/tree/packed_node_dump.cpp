// The text dump of a value tree for logs and diagnostics: JSON-like, unescaped, code page 932.
#include <ostream>

#include "vlib/tree/packed_value.h"

namespace {

// The low four bits of the header give the type. A value with no byte left before its end is
// treated as type 0. Numbers and text go through the value's own conversions with their ok flag
// ignored, so a damaged field still prints something instead of stopping the dump.
void dump_scalar(const packed_value_t& value, std::ostream& stream) {
  const std::uint8_t* header = value.position();
  const int type = header < value.end() ? (*header & 0x0F) : 0;
  switch (type) {
    case packed_unknown:
      stream << "(unknown)";
      break;
    case packed_null:
      stream << "null";
      break;
    case packed_false:
      stream << "false";
      break;
    case packed_true:
      stream << "true";
      break;
    case packed_int:
      stream << value.int64_value();
      break;
    case packed_uint:
      stream << value.uint64_value();
      break;
    case packed_real:
      stream << value.double_value();
      break;
    case packed_string:
    case packed_string_ref:
      stream << '"' << value.as_string().value << '"';
      break;
    case packed_array:
      stream << "(array?)";
      break;
    case packed_object:
      stream << "(object?)";
      break;
    // Only the byte count is printed, so raw bytes never reach the log.
    case packed_binary: {
      const auto [first, last] = value.as_binary();
      stream << "(binary:" << (last - first) << ')';
      break;
    }
    default:
      stream << "(error)";
      break;
  }
}

}  // namespace

void packed_node_t::dump(std::ostream& stream) const {
  if (is_empty()) {
    stream << "(empty)";
  } else if (is_array() && payload_ == nullptr) {
    // An array or object without a payload has to be caught here, before the later branches
    // dereference array() or object().
    stream << "[array?]";
  } else if (is_object() && payload_ == nullptr) {
    stream << "{object?}";
  } else if (is_array()) {
    stream << '[';
    // Empty for the first item and a comma afterwards, which gives [1,2,3] with no trailing comma.
    const char* separator = "";
    for (const packed_node_t& item : *array()) {
      stream << separator;
      item.dump(stream);
      separator = ",";
    }
    stream << ']';
  } else if (is_object()) {
    stream << '{';
    const char* separator = "";
    for (const auto& [key, member] : *object()) {
      stream << separator << '"' << key << '"' << ':';
      // Members recurse through dump, so stack depth grows with the nesting of the tree.
      member.dump(stream);
      separator = ",";
    }
    stream << '}';
  } else {
    dump_scalar(*this, stream);
  }
}
