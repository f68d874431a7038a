// marrowen-data tree dump FILE        prints the value tree in FILE as text (UTF-8)
// marrowen-data tree encode IN.json OUT [IN.json OUT ...]
//                                      writes each JSON document as a value tree; strings go
//                                      to code page 932, {"$bin": "<hex>"} is a binary value
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "tools/data/argument_groups.h"
#include "tools/data/commands.h"
#include "tools/data/json_reader.h"
#include "tools/data/terminal_text.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace codepage = platform::codepage;

// An empty file is read successfully and gives empty bytes; refusing it is left to the callers'
// parsers.
bool ReadFile(const char* path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

bool WriteFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a write that fails only then, as on a full disk, is
  // seen by the check below.
  file.close();
  return !file.fail();
}

// ---- dump ----

// The first scalar whose header or payload does not decode, or null.
const packed_value_t* FindDamagedScalar(const packed_node_t& node) {
  // Arrays and objects are searched depth first in stored order, so the first hit is the earliest
  // damaged value. The result points into the tree passed in and is valid only as long as that
  // tree.
  if (const auto* items = node.array()) {
    for (const packed_node_t& item : *items)
      if (const auto* damaged = FindDamagedScalar(item)) return damaged;
    return nullptr;
  }
  if (const auto* members = node.object()) {
    for (const auto& member : *members)
      if (const auto* damaged = FindDamagedScalar(member.second)) return damaged;
    return nullptr;
  }
  if (!node.is_scalar()) return nullptr;
  // Bits 4 to 6 of the header byte: a header of 0x2N gives 2. Null, false and true accept only 0
  // here.
  const int size_code = (*node.position() >> 4) & 7;
  switch (node.type()) {
    case packed_null:
    case packed_false:
    case packed_true:
      return size_code == 0 ? nullptr : &node;
    case packed_int:
    case packed_uint:
    case packed_real:
      // The conversion serves only as a test for all three number types; its value is thrown away.
      return node.convert<double>().ok ? nullptr : &node;
    case packed_string:
    case packed_string_ref:
      return node.as_string().ok ? nullptr : &node;
    case packed_binary:
      return node.binary_range().ok ? nullptr : &node;
    // A type not listed above counts as damaged.
    default:
      return &node;
  }
}

int DumpTree(const char* path) {
  std::string bytes;
  if (!ReadFile(path, bytes)) {
    std::fprintf(stderr, "marrowen-data: cannot read '%s'\n", path);
    return 1;
  }
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::uint8_t* position = begin;
  bool complete = false;
  // The nodes refer to positions inside bytes, so bytes must stay alive and unchanged while root
  // is used. begin is kept apart from position so that offsets in the file can be worked out
  // later.
  const packed_node_t root = packed_node_t::read(position, begin + bytes.size(), false, &complete);
  if (root.is_empty()) {
    std::fprintf(stderr, "marrowen-data: '%s' holds no value tree\n", path);
    return 1;
  }
  std::ostringstream text;
  root.dump(text);
  const std::string terminal = ToTerminalText(text.str());
  // Written by length, since a zero byte in the text would end a "%s" early. The dump goes out
  // before the checks below, so a damaged file still shows what could be read, but the exit status
  // is 1.
  std::fwrite(terminal.data(), 1, terminal.size(), stdout);
  std::fputc('\n', stdout);
  // A tree that ends early is reported as such, and its scalars are not checked.
  if (!complete) {
    std::fprintf(stderr, "marrowen-data: '%s': the value tree ends early (%zu bytes)\n", path, bytes.size());
    return 1;
  }
  if (const packed_value_t* damaged = FindDamagedScalar(root)) {
    std::fprintf(stderr, "marrowen-data: '%s': damaged value at offset %td (header 0x%02X)\n", path,
                 damaged->position() - begin, *damaged->position());
    return 1;
  }
  return 0;
}

// ---- encode ----

int TreeHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Walks a parsed JSON document recursively and feeds it to the tree writers. Bad input is reported
// once, by fail() at the place where it is found; the callers above only pass the false on. The
// recursion has no limit of its own and relies on the depth limit given to ParseJson.
class TreeEncoder {
 public:
  explicit TreeEncoder(const char* source) : source_(source) {}

  // out is assigned only after the whole document was written, so a failure leaves it as it was.
  bool encode(const json_value_t& document, std::vector<std::uint8_t>& out) {
    if (document.kind == json_value_t::kind_t::array) {
      velkor::tree_array_writer_t root;
      if (!write_items(root, document)) return false;
      out = root.finish();
      return true;
    }
    // A document that is nothing but a "$bin" object stands for a single binary value, not a
    // container, and so falls through to the error.
    if (document.kind == json_value_t::kind_t::object && !is_binary(document)) {
      velkor::tree_object_writer_t root;
      if (!write_members(root, document)) return false;
      out = root.finish();
      return true;
    }
    return fail("the document must be an array or an object");
  }

 private:
  bool fail(const std::string& what) {
    std::fprintf(stderr, "marrowen-data: '%s': %s\n", source_, what.c_str());
    return false;
  }

  static bool is_binary(const json_value_t& value) {
    // Only an object whose sole member is "$bin" counts; with a second member beside it, it is
    // written as an ordinary object.
    return value.members.size() == 1 && value.members[0].name == "$bin";
  }

  bool to_code_page(const std::string& utf8, std::string& out) {
    std::wstring wide;
    if (!codepage::to_wide(utf8, codepage::kUtf8, wide)) return fail("text is not UTF-8: \"" + utf8 + "\"");
    if (!codepage::from_wide(wide, codepage::kShiftJis, out))
      return fail("text has characters outside code page 932: \"" + utf8 + "\"");
    return true;
  }

  bool put_binary(velkor::tree_writer_t& writer, const json_value_t& value) {
    const json_value_t& hex = value.members[0].value;
    // Two digits make one byte, so an odd length is refused, which also keeps the i + 1 below in
    // range. An empty string passes and gives a binary value of no bytes.
    if (hex.kind != json_value_t::kind_t::string || hex.text.size() % 2 != 0)
      return fail("\"$bin\" needs a string of hex digit pairs");
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < hex.text.size(); i += 2) {
      const int high = TreeHexDigit(hex.text[i]);
      const int low = TreeHexDigit(hex.text[i + 1]);
      if (high < 0 || low < 0) return fail("\"$bin\" holds a character that is not a hex digit");
      // The first digit is the upper half: "4f" gives 4 << 4 | 15, which is 0x4F.
      data.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    writer.put_binary(data.data(), data.data() + data.size());
    return true;
  }

  bool write_value(velkor::tree_writer_t& writer, const json_value_t& value) {
    using kind = json_value_t::kind_t;
    // Without a default label a compiler can warn when a kind is added but not handled here. The
    // return after the switch is reached only for a value outside the enumeration.
    switch (value.kind) {
      case kind::null:
        writer.write_null();
        return true;
      case kind::boolean:
        writer.write_bool(value.boolean);
        return true;
      case kind::integer:
        writer.write_int64(value.integer);
        return true;
      case kind::unsigned_integer:
        writer.write_uint64(value.unsigned_integer);
        return true;
      case kind::real:
        writer.write_double(value.real);
        return true;
      case kind::string: {
        std::string text;
        if (!to_code_page(value.text, text)) return false;
        writer.put_string(text.data(), static_cast<std::ptrdiff_t>(text.size()));
        return true;
      }
      case kind::array: {
        // The nested writer lives only until this case returns, so it is gone before the parent
        // writer gets its next value. The same holds for objects below.
        auto nested = velkor::tree_array_writer_t::open_nested(writer);
        return write_items(nested, value);
      }
      case kind::object: {
        if (is_binary(value)) return put_binary(writer, value);
        auto nested = velkor::tree_object_writer_t::open_nested(writer);
        return write_members(nested, value);
      }
    }
    return false;
  }

  bool write_items(velkor::tree_writer_t& writer, const json_value_t& array) {
    for (const json_value_t& item : array.items)
      if (!write_value(writer, item)) return false;
    return true;
  }

  bool write_members(velkor::tree_writer_t& writer, const json_value_t& object) {
    // Keys and values go to the same writer in turn: {"a": 1, "b": 2} is written as "a", 1, "b",
    // 2. The order is that of the document, and repeated names are passed on as they come.
    for (const auto& [key, member] : object.members) {
      std::string text;
      if (!to_code_page(key, text)) return false;
      writer.put_string(text.data(), static_cast<std::ptrdiff_t>(text.size()));
      if (!write_value(writer, member)) return false;
    }
    return true;
  }

  const char* source_;
};

int EncodeTree(const char* source, const char* target) {
  std::string text;
  if (!ReadFile(source, text)) {
    std::fprintf(stderr, "marrowen-data: cannot read '%s'\n", source);
    return 1;
  }
  json_value_t document;
  std::string error;
  // The limit is the one the tree's own node type declares, so JSON nested deeper is refused here,
  // before encoding starts.
  if (!ParseJson(text, packed_node_t::max_depth, document, error)) {
    std::fprintf(stderr, "marrowen-data: '%s': %s\n", source, error.c_str());
    return 1;
  }
  std::vector<std::uint8_t> bytes;
  if (!TreeEncoder(source).encode(document, bytes)) return 1;
  // The target is opened only once encoding has succeeded, so bad JSON or text that cannot be
  // converted leaves an existing file untouched.
  if (!WriteFile(target, bytes)) {
    std::fprintf(stderr, "marrowen-data: cannot write '%s'\n", target);
    return 1;
  }
  return 0;
}

}  // namespace

int RunTreeCommand(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[0], "dump") == 0) return DumpTree(argv[1]);
  // The word "encode" is taken off before counting: with two pairs argc is 5, and the remaining 4
  // arguments form whole groups of 2.
  if (argc >= 1 && std::strcmp(argv[0], "encode") == 0 && IsWholeGroups(argc - 1, 2))
    return WriteEachGroup(argc - 1, argv + 1, 2, [](char** pair) { return EncodeTree(pair[0], pair[1]); });
  std::fputs("usage: marrowen-data tree dump FILE\n"
             "       marrowen-data tree encode IN.json OUT [IN.json OUT ...]\n",
             stderr);
  return 2;
}
