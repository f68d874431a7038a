// The key configuration file, save910.dat in the save folder: a value tree whose root holds
// three arrays of equal length, entry i being (ids[i], sub-keys[i], values[i]):
//   ids       signed integers: -1 and -2 (the direction keys 50-53 and 54-57, the first in the
//             low byte), then the commands 1-6, 6-14 and 100-109 in record order (27 entries)
//   sub-keys  unsigned integers, 0 as written
//   values    signed integers: the binding value of the entry
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/keys/key_config.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"
#include "vlib/files/resource_names.h"
#include "vlib/files/safe_save.h"

namespace velkor::data {

namespace {

constexpr int kKeyConfigFileNumber = 910;
constexpr std::int32_t kFirstDirectionsId = -1;
constexpr std::int32_t kSecondDirectionsId = -2;
// The file holds a few hundred bytes; a larger one is read only this far and found damaged.
constexpr std::uint32_t kKeyConfigReadLimit = 1u << 20;

std::uint32_t packed_direction_keys(const input_info::direction_keys_t& set) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{set.keys[i]} << (8 * i);
  return value;
}

void unpack_direction_keys(input_info::direction_keys_t& set, std::int32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    set.keys[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

enum class key_file_read_t { missing, malformed, read };

// The entries of a key file's bytes, a repeated (id, sub-key) keeping its first value.
key_file_read_t parse_key_config(const std::uint8_t* position, const std::uint8_t* end,
                                 KEYCFG::stored_codes_t& codes) {
  bool complete = false;
  const packed_node_t root = packed_node_t::read(position, end, false, &complete);
  const packed_node_t::array_t* parts = root.array();
  if (!complete || parts == nullptr || parts->size() < 3) return key_file_read_t::malformed;
  const packed_node_t::array_t* ids = (*parts)[0].array();
  const packed_node_t::array_t* subs = (*parts)[1].array();
  const packed_node_t::array_t* values = (*parts)[2].array();
  if (ids == nullptr || subs == nullptr || values == nullptr) return key_file_read_t::malformed;
  if (subs->size() < ids->size() || values->size() < ids->size()) return key_file_read_t::malformed;
  for (std::size_t i = 0; i < ids->size(); ++i) {
    const std::int32_t id = (*ids)[i].as_int_or(0);
    if (id == 0) continue;
    codes.emplace(std::make_pair(id, (*subs)[i].as_uint_or(0)), (*values)[i].as_int_or(0));
  }
  return key_file_read_t::read;
}

key_file_read_t read_key_config_file(const wstring_t& path, KEYCFG::stored_codes_t& codes) {
  FileFindData found{};
  if (path.empty() || !FindFileInfoW(path.c_str(), &found, nullptr)) return key_file_read_t::missing;
  std::uint32_t size = 0;
  std::unique_ptr<void, decltype(&std::free)> data(LoadWholeFile(path.c_str(), &size, kKeyConfigReadLimit),
                                                   &std::free);
  if (!data) return key_file_read_t::malformed;
  const auto* position = static_cast<const std::uint8_t*>(data.get());
  return parse_key_config(position, position + size, codes);
}

// A file from outside may bind only some commands; the others stay unbound, and one line says
// which.
void log_unbound_entries(const KEYCFG::stored_codes_t& codes) {
  std::string unbound;
  auto check = [&](std::int32_t id) {
    if (codes.find({id, 0}) == codes.end()) unbound += " " + std::to_string(id);
  };
  check(kFirstDirectionsId);
  check(kSecondDirectionsId);
  for (std::int32_t id = 1; id <= 14; ++id) check(id);
  for (std::int32_t id = 100; id <= 109; ++id) check(id);
  if (!unbound.empty())
    LogPrintf("KEYCFG:load: save%03d.dat binds nothing to:%s", kKeyConfigFileNumber, unbound.c_str());
}

}  // namespace

wstring_t KEYCFG::file_path() { return wstring_t(GetResourcePathW(1, kKeyConfigFileNumber)); }

bool KEYCFG::save() const {
  std::vector<std::int32_t> ids = {kFirstDirectionsId, kSecondDirectionsId};
  std::vector<std::int32_t> values = {static_cast<std::int32_t>(packed_direction_keys(directions_[0])),
                                      static_cast<std::int32_t>(packed_direction_keys(directions_[1]))};
  auto entry = [&](int number, const overlapable_t& binding) {
    ids.push_back(number);
    values.push_back(static_cast<std::int32_t>(binding.value()));
    return false;
  };
  walk_group_one(entry);
  walk_group_two(entry);
  for (int index = 0; index < 10; ++index) entry(100 + index, shortcuts_[static_cast<std::size_t>(index)]);

  tree_array_writer_t root;
  {
    tree_array_writer_t list = tree_array_writer_t::open_nested(root);
    for (std::int32_t id : ids) list.write_int(id);
  }
  {
    tree_array_writer_t list = tree_array_writer_t::open_nested(root);
    for (std::size_t i = 0; i < ids.size(); ++i) list.write_uint(0);
  }
  {
    tree_array_writer_t list = tree_array_writer_t::open_nested(root);
    for (std::int32_t value : values) list.write_int(value);
  }
  const std::vector<std::uint8_t> bytes = root.finish();
  const wstring_t path = file_path();
  if (path.empty()) return false;
  return SaveFile(path.c_str(), StandardWriter(bytes.data(), static_cast<std::uint32_t>(bytes.size())), true);
}

namespace {

// The file's bindings, or the defaults when it is missing or malformed (true when it was used).
bool take_key_file(KEYCFG& config, key_file_read_t read, const KEYCFG::stored_codes_t& codes) {
  if (read != key_file_read_t::read) {
    if (read == key_file_read_t::malformed) {
      LogPrintf("KEYCFG:load: error. save%03d.dat is damaged; the default keys are used.", kKeyConfigFileNumber);
    }
    KEYCFG defaults;
    defaults.set_defaults();
    config.assign(std::move(defaults));
    config.rebuild_overlaps();
    return false;
  }
  config.assign(KEYCFG());
  auto stored = [&codes](std::int32_t id) -> const std::int32_t* {
    const auto found = codes.find({id, 0});
    return found != codes.end() ? &found->second : nullptr;
  };
  if (const std::int32_t* value = stored(kFirstDirectionsId)) unpack_direction_keys(config.direction_sets()[0], *value);
  if (const std::int32_t* value = stored(kSecondDirectionsId))
    unpack_direction_keys(config.direction_sets()[1], *value);
  config.walk_group_one([&stored](int number, KEYCFG::overlapable_t& binding) {
    if (const std::int32_t* value = stored(number)) binding.set_value(static_cast<std::uint32_t>(*value));
    return false;
  });
  config.apply_stored_codes(codes);
  config.rebuild_overlaps();
  log_unbound_entries(codes);
  return true;
}

}  // namespace

bool KEYCFG::load() {
  stored_codes_t codes;
  const key_file_read_t read = read_key_config_file(file_path(), codes);
  return take_key_file(*this, read, codes);
}

bool KEYCFG::load_bytes(const std::uint8_t* data, std::size_t size) {
  stored_codes_t codes;
  const key_file_read_t read = parse_key_config(data, data + size, codes);
  return take_key_file(*this, read, codes);
}

}  // namespace velkor::data
