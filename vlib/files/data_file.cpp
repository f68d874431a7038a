/*
 * Loads a data file into one block and reads its value tree in place. LoadDataFile turns the name
 * into a path, loads the block and hands its bytes to ReadDataTree, which gives back a complete
 * tree or an empty node. A failed load or an empty root throws here only for a required request.
 */
#include "vlib/files/data_file.h"

#include <sstream>
#include <string>

#include "platform/codepage/codepage.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr int kDataResourceKind = 4;  // "data\%s" ".dat"

}  // namespace

data_file_t LoadDataFile(const data_file_request_t& request) {
  const char* name = request.name ? request.name : "";
  const char* path = GetResourcePathA(kDataResourceKind, name);
  std::wstring wide_path;
  platform::codepage::to_wide(path ? path : "", platform::codepage::kAnsi, wide_path);
  uint32_t size = 0;
  data_file_t file;
  file.block.reset(LoadWholeFile(wide_path.c_str(), &size, 0));
  if (!file.block || size == 0) {
    if (request.required) throw FormatException("can't load. %s", name);
    return file;
  }
  const auto* first = static_cast<const uint8_t*>(file.block.get());
  // Moving the record hands the block on without changing its address, so the scalars in the root
  // stay valid.
  file.root = ReadDataTree(first, first + size, request);
  // A tree that reads as complete but is empty throws here too.
  if (request.required && file.root.is_empty()) throw FormatException("can't deserialize. %s", name);
  return file;
}

packed_node_t ReadDataTree(const uint8_t* first, const uint8_t* last, const data_file_request_t& request) {
  const uint8_t* position = first;
  bool complete = false;
  packed_node_t root = packed_node_t::read(position, last, request.lower_keys, &complete);
  if (complete) return root;
  // The reader has logged the damage; what it kept of a cut tree is named and dropped.
  if (!root.is_empty()) LogDeserializeError(request, formatted_exception("the tree is cut short."));
  return packed_node_t();
}

void LogDeserializeError(const data_file_request_t& request, const std::exception& error) {
  std::ostringstream line;
  line << "vlib\\vdlDeserialize(" << -1 << "): error: " << "deserialize. " << error.what() << " \""
       << (request.name ? request.name : "") << '"';
  GetLogStream() << line.str() << velkor::LOG::log_endl;
}
