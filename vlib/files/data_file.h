#pragma once
// Structured data files: data\<name>.dat holding one binary value tree, loaded whole and read
// in place, with the error helpers that the data readers share.
#include <cstdint>
#include <exception>

#include "vlib/files/data_file_exception.h"
#include "vlib/files/data_file_fld.h"
#include "vlib/tree/packed_value.h"

struct data_file_request_t {
  const char* name = nullptr;  // bare name of the data file
  bool lower_keys = false;     // lower-case every object key while reading
  bool required = false;       // throw when the file is missing, empty or unreadable
};

// The tree's root and the file block its scalars point into; the block lives as long as the
// record.
struct data_file_t {
  packed_node_t root;
  velkor::fld_detail::local_block_t block;
};

// Loads the data file. A missing or empty file gives an empty root (a required one throws
// "can't load. <name>"); a required file that does not read as a tree throws
// "can't deserialize. <name>". A damaged tree is logged as ReadDataTree logs it.
data_file_t LoadDataFile(const data_file_request_t& request);

// The tree of a data file's bytes, whole or not at all. A tree whose root never closes (a file
// cut short) is damaged as a whole: the empty node comes back instead of the part before the
// cut, and a deserialisation line names the file. The scalars point into the bytes.
packed_node_t ReadDataTree(const uint8_t* first, const uint8_t* last, const data_file_request_t& request);

// The deserialisation error line: vlib\vdlDeserialize(-1): error: deserialize. <what> "<name>"
void LogDeserializeError(const data_file_request_t& request, const std::exception& error);
