/*
 * Keeps the dungeon's state both as live fields and as packed bytes, and converts between them
 * only on demand. set_stored takes bytes, get unpacks them at first use, get_for_write declares
 * them outdated, and encoded packs the fields again only after that. The known kinds form a second
 * layer of the same sort inside the first, held as raw bytes until known_kinds is called. Elements
 * are stored by position, so decode and encode_into must list them in the same order.
 */
#include "data/sections/dungeon_state.h"

#include <cmath>

#include "battle_records/battle_presence.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "platform/clock/elapsed_time.h"
#include "vlib/tree/packed_writer.h"
#include "vlib/math/rounding.h"

namespace velkor::data {
namespace {

// Reads the stored elements in order; a missing element ends the reading.
class element_reader_t {
 public:
  // Only a reference is kept, so the array must outlive the reader.
  explicit element_reader_t(const packed_node_t::array_t& elements) : elements_(elements) {}

  const packed_node_t* next() { return at_ < elements_.size() ? &elements_[at_++] : nullptr; }
  // False means that the elements have run out. An element of the wrong type is still consumed and
  // leaves the field as it was, so the elements after it stay in step; the other typed readers do
  // the same.
  bool uint(uint32_t& field) {
    const packed_node_t* element = next();
    if (element == nullptr) return false;
    const packed_result_t<uint32_t> value = element->as_uint();
    if (value.ok) field = value.value;
    return true;
  }
  bool sint(int32_t& field) {
    const packed_node_t* element = next();
    if (element == nullptr) return false;
    const packed_result_t<int32_t> value = element->as_int();
    if (value.ok) field = value.value;
    return true;
  }
  bool boolean(bool& field) {
    const packed_node_t* element = next();
    if (element == nullptr) return false;
    const packed_result_t<bool> value = element->as_bool();
    if (value.ok) field = value.value;
    return true;
  }
  bool real(double& field) {
    const packed_node_t* element = next();
    if (element == nullptr) return false;
    // The type is tested first so that a null, text or boolean element does not overwrite the
    // field.
    if (element->type() == packed_int || element->type() == packed_uint || element->type() == packed_real)
      field = element->double_value();
    return true;
  }
  bool generator(xorshift32_t& field) {
    // Starting from the present state means that an unreadable element puts the same state back.
    uint32_t state = field.state();
    if (!uint(state)) return false;
    field.set_state(state);
    return true;
  }
  // The numbers come in stored order, not ascending. Seeds read before a missing element keep
  // their new values.
  bool seeds(std::array<uint32_t, 30>& seeds, std::initializer_list<int> numbers) {
    for (int number : numbers)
      if (!uint(seeds[static_cast<size_t>(number)])) return false;
    return true;
  }

 private:
  const packed_node_t::array_t& elements_;
  size_t at_ = 0;
};

// The array is flat, three values per entry: 5, 7, 2, 9 gives 5 the pair (7, 2), and 9, cut short,
// the pair (4294967295, -1). An element that is no array, such as the null written for an empty
// map, adds nothing.
void decode_triples(std::map<int32_t, std::pair<uint32_t, int32_t>>& triples, const packed_node_t& element) {
  const packed_node_t::array_t* values = element.array();
  if (values == nullptr) return;
  for (size_t at = 0; at < values->size(); at += 3) {
    const int32_t id = (*values)[at].as_int_or(0);
    // A repeated id finds its earlier entry, and its readable values overwrite that entry.
    auto inserted = triples.try_emplace(id, static_cast<uint32_t>(-1), -1);
    std::pair<uint32_t, int32_t>& entry = inserted.first->second;
    if (at + 1 < values->size()) {
      const packed_result_t<uint32_t> first = (*values)[at + 1].as_uint();
      if (first.ok) entry.first = first.value;
    }
    if (at + 2 < values->size()) {
      const packed_result_t<int32_t> second = (*values)[at + 2].as_int();
      if (second.ok) entry.second = second.value;
    }
  }
  // Ids that could not be read were filed under 0, so that entry is dropped once at the end.
  triples.erase(0);
}

// Returns a valet even when the element is no array; the caller has already dealt with null, which
// stands for no valet. A short array leaves the remaining fields at their defaults, and values
// past the eighth are ignored.
std::unique_ptr<kept_valet_t> decode_kept_valet(const packed_node_t& element) {
  auto valet = std::make_unique<kept_valet_t>();
  const packed_node_t::array_t* values = element.array();
  if (values == nullptr) return valet;
  // This order must match the list of values that encode_into writes for the valet.
  int32_t* fields[] = {&valet->point_x, &valet->point_z, &valet->direction, &valet->level.level,
                       &valet->level.highest, &valet->level.experience, &valet->race, &valet->further};
  for (size_t at = 0; at < values->size() && at < std::size(fields); ++at) {
    const packed_result_t<int32_t> value = (*values)[at].as_int();
    if (value.ok) *fields[at] = value.value;
  }
  return valet;
}

}  // namespace

kept_valet_t::kept_valet_t() : level() { level.experience = info::experience_for_level(1); }

dungeon_state_t::dungeon_state_t() : dungeon_state_t(read_seed()) {}

dungeon_state_t::dungeon_state_t(const random_seed128_t& seed) {
  random_seed128_t state = seed;
  // Number 0 is skipped, so seeds 1 to 29 are filled here.
  for (size_t number = 1; number < seeds.size(); ++number) seeds[number] = derive_seed(state);
  generator1.set_state(seeds[4]);
  generator2.set_state(seeds[5]);
  seeds[4] = seeds[5] = 0;  // they live on in the generators
}

// Variables 8 to 11 hold the four seed words as signed values, and the cast keeps their bits. They
// must be set before a state is constructed or reset, because both read them at that moment.
random_seed128_t dungeon_state_t::read_seed() {
  return {static_cast<uint32_t>(get_signed(8)), static_cast<uint32_t>(get_signed(9)),
          static_cast<uint32_t>(get_signed(10)), static_cast<uint32_t>(get_signed(11))};
}

// The stored bytes and their two flags are left out on purpose of the move: decode calls reset
// while get is working from those bytes. A new field has to be added here, or reset would leave
// its old value in place.
void dungeon_state_t::take_fields(dungeon_state_t& other) {
  header = other.header;
  format_word = other.format_word;
  seeds = other.seeds;
  generator1 = other.generator1;
  generator2 = other.generator2;
  flag_a = other.flag_a;
  counter_a = other.counter_a;
  counter_b = other.counter_b;
  counter_c = other.counter_c;
  counter_d = other.counter_d;
  point_x = other.point_x;
  point_z = other.point_z;
  flag_b = other.flag_b;
  triples = std::move(other.triples);
  flag_c = other.flag_c;
  counter_e = other.counter_e;
  counter_f = other.counter_f;
  flag_d = other.flag_d;
  counter_g = other.counter_g;
  music_number = other.music_number;
  kept_valet = std::move(other.kept_valet);
  real_value = other.real_value;
  spare_word = other.spare_word;
  counter_h = other.counter_h;
  spare_flag = other.spare_flag;
  floor_word = other.floor_word;
  known_ = std::move(other.known_);
  known_decoded_ = other.known_decoded_;
  known_slice_ = std::move(other.known_slice_);
  known_current_ = other.known_current_;
}

dungeon_state_t& dungeon_state_t::operator=(dungeon_state_t&& other) noexcept {
  if (this != &other) take_fields(other);
  return *this;
}

void dungeon_state_t::reset() {
  dungeon_state_t fresh(read_seed());
  *this = std::move(fresh);
}

void dungeon_state_t::decode(const packed_node_t& root) {
  // Starting from a fresh state gives each field past the end of short data its newly seeded or
  // default value.
  reset();
  known_.clear();
  // Until a binary element turns up, the map counts as decoded and empty, and its bytes as needing
  // to be built.
  known_decoded_ = true;
  known_current_ = false;
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) return;
  element_reader_t read(*elements);
  // The lambda lets a return end the reading alone, so the generators are still advanced below
  // after short data.
  [&] {
    if (const packed_node_t* element = read.next()) {
      header = static_cast<uint32_t>(element->as_int_or(0));
    } else {
      return;
    }
    const packed_node_t* known = read.next();
    if (known == nullptr) return;
    if (known->type() == packed_binary) {
      const std::pair<const std::uint8_t*, const std::uint8_t*> bytes = known->as_binary();
      known_slice_.assign(bytes.first, bytes.second);
      known_current_ = true;
      // The bytes are kept unopened, and encode_into can write them back as they are if the map is
      // not changed.
      known_decoded_ = false;
    }
    // The chain stops at the first missing element, and its order is the storage order: seed 6
    // comes before seed 3.
    if (!read.seeds(seeds, {1, 2}) || !read.generator(generator1) || !read.generator(generator2) ||
        !read.seeds(seeds, {6, 3, 7, 8, 9, 10, 11, 12}) || !read.boolean(flag_a) ||
        !read.seeds(seeds, {13, 15, 16, 17}) || !read.sint(counter_a) || !read.uint(counter_b) ||
        !read.sint(counter_c) || !read.uint(counter_d) || !read.seeds(seeds, {18, 19}) || !read.sint(point_x) ||
        !read.sint(point_z) || !read.seeds(seeds, {20, 14}))
      return;
    const packed_node_t* triple_element = read.next();
    if (triple_element == nullptr) return;
    decode_triples(triples, *triple_element);
    // The bare next steps over the null that encode_into writes between seeds 21 and 22.
    if (!read.seeds(seeds, {21}) || read.next() == nullptr || !read.seeds(seeds, {22, 23, 24}) ||
        !read.sint(counter_e) || !read.boolean(flag_c) || !read.seeds(seeds, {25}) || !read.sint(counter_f) ||
        !read.sint(counter_g) || !read.boolean(flag_d) || !read.sint(music_number) || !read.seeds(seeds, {26}))
      return;
    const packed_node_t* valet = read.next();
    if (valet == nullptr) return;
    if (valet->type() == packed_null) {
      kept_valet.reset();
    } else {
      kept_valet = decode_kept_valet(*valet);
    }
    if (read.next() == nullptr || !read.seeds(seeds, {27, 28}) || !read.real(real_value) ||
        !read.sint(counter_h) || !read.uint(floor_word) || !read.seeds(seeds, {29}))
      return;
    // The last element, so nothing depends on whether it was there.
    read.sint(format_word);
  }();
  // The generators' positions after a load follow the process clock.
  const double ticks = std::trunc(GetElapsedTime() * 10.0);
  // The bounds keep the cast defined and turn NaN or a negative time into 0 steps. An elapsed time
  // of 12.34 gives 123 steps, which move the first generator by 4 (123 % 7) and the second by 6
  // (123 % 13).
  const uint64_t steps = ticks > 0.0 && ticks < 1e18 ? static_cast<uint64_t>(ticks) : 0;
  generator1.discard(steps % 7);
  generator2.discard(steps % 13);
}

std::vector<std::uint8_t> dungeon_state_t::encode() {
  std::vector<std::uint8_t> out;
  encode_into(out);
  return out;
}

void dungeon_state_t::encode_into(std::vector<std::uint8_t>& out) {
  tree_array_writer_t writer;
  auto seed = [&](std::initializer_list<int> numbers) {
    for (int number : numbers) writer.write_uint(seeds[static_cast<size_t>(number)]);
  };
  writer.write_uint(header);
  if (!known_current_) {
    // Packed again only after known_kinds_for_write or a decode without binary data; otherwise the
    // kept bytes are reused.
    known_slice_ = known_kinds_t::encode(known_kinds());
    known_current_ = true;
  }
  writer.put_binary(known_slice_.data(), known_slice_.data() + known_slice_.size());
  seed({1, 2});
  writer.write_uint(generator1.state());
  writer.write_uint(generator2.state());
  seed({6, 3, 7, 8, 9, 10, 11, 12});
  writer.write_bool(flag_a);
  seed({13, 15, 16, 17});
  writer.write_int(counter_a);
  writer.write_uint(counter_b);
  writer.write_int(counter_c);
  writer.write_uint(counter_d);
  seed({18, 19});
  writer.write_int(point_x);
  writer.write_int(point_z);
  seed({20, 14});
  if (triples.empty()) {
    writer.write_null();
  } else {
    // The nested writer lives only in this block, so it is gone before the outer one writes its
    // next element.
    tree_array_writer_t values = tree_array_writer_t::open_nested(writer);
    for (const auto& [id, entry] : triples) {
      values.write_int(id);
      values.write_uint(entry.first);
      values.write_int(entry.second);
    }
  }
  seed({21});
  writer.write_null();
  seed({22, 23, 24});
  writer.write_int(counter_e);
  writer.write_bool(flag_c);
  seed({25});
  writer.write_int(counter_f);
  writer.write_int(counter_g);
  writer.write_bool(flag_d);
  writer.write_int(music_number);
  seed({26});
  if (!kept_valet) {
    writer.write_null();
  } else {
    tree_array_writer_t values = tree_array_writer_t::open_nested(writer);
    for (int32_t value : {kept_valet->point_x, kept_valet->point_z, kept_valet->direction, kept_valet->level.level,
                          kept_valet->level.highest, kept_valet->level.experience, kept_valet->race,
                          kept_valet->further})
      values.write_int(value);
  }
  writer.write_uint(kMarker);
  seed({27, 28});
  writer.write_double(real_value);
  writer.write_int(counter_h);
  writer.write_uint(floor_word);
  seed({29});
  writer.write_int(format_word);
  // finish_append adds to what is there, and encoded passes stored_ with its outdated bytes, so
  // they must go first.
  out.clear();
  writer.finish_append(out);
}

// Decoding happens once per set_stored. The stored bytes stay valid afterwards, so a state that
// was only read is handed back by encoded byte for byte, although decoding moved the generators
// on.
dungeon_state_t& dungeon_state_t::get() {
  if (!decoded_) {
    decoded_ = true;
    if (stored_valid_ && !stored_.empty()) {
      const std::uint8_t* position = stored_.data();
      const packed_node_t root = packed_node_t::read(position, stored_.data() + stored_.size(), false);
      decode(root);
    }
  }
  return *this;
}

dungeon_state_t& dungeon_state_t::get_for_write() {
  get();
  // Must follow get: cleared earlier, the flag would make get skip the stored bytes and the change
  // would land on fields that were never loaded. Ask again before each later change, since encoded
  // sets the flag back and a write through an old reference would then not be saved.
  stored_valid_ = false;
  return *this;
}

void dungeon_state_t::set_stored(const std::uint8_t* first, const std::uint8_t* last) {
  stored_.assign(first, last);
  stored_valid_ = true;
  // The live fields are out of date from here until get unpacks the new bytes.
  decoded_ = false;
}

const std::vector<std::uint8_t>& dungeon_state_t::encoded() {
  if (!stored_valid_) {
    get();
    encode_into(stored_);
    stored_valid_ = true;
  }
  return stored_;
}

// Unpacking leaves known_current_ alone, so mere reading does not force the map to be packed
// again.
known_kinds_map_t& dungeon_state_t::known_kinds() {
  if (!known_decoded_) {
    known_.clear();
    if (!known_slice_.empty()) {
      const std::uint8_t* position = known_slice_.data();
      const packed_node_t root = packed_node_t::read(position, known_slice_.data() + known_slice_.size(), false);
      known_kinds_t::decode(known_, root);
    }
    known_decoded_ = true;
  }
  return known_;
}

known_kinds_map_t& dungeon_state_t::known_kinds_for_write() {
  known_kinds_map_t& map = known_kinds();
  // This outdates only the map's own bytes. The whole state's bytes need get_for_write as well,
  // which is why note_identified_item calls both.
  known_current_ = false;
  return map;
}

uint16_t dungeon_state_t::known_kind_value(int32_t id) {
  if (id == 0) return 0;
  const known_kinds_map_t& map = known_kinds();
  // Looked up with find because indexing would add an entry for an unknown id.
  const auto found = map.find(id);
  return found != map.end() ? found->second.value() : 0;
}

dungeon_state_t& dungeon_state() { return dungeon_state_holder().get().get(); }
dungeon_state_t& dungeon_state_for_write() { return dungeon_state_holder().get().get_for_write(); }

bool note_identified_item(int32_t id) {
  if (id == 0) return false;
  // Answers a repeated id without marking the state as changed, but only if the map is already
  // unpacked. Otherwise the write path below unpacks it and checks again.
  if (dungeon_state_t* state = dungeon_state_holder().find(); state != nullptr && state->known_kinds_decoded()) {
    const known_kinds_map_t& map = state->known_kinds();
    const auto found = map.find(id);
    if (found != map.end() && found->second.level == 2 && found->second.certain) return false;
  }
  // Indexing adds the entry if the id is new; true is returned only when the entry was not yet at
  // level 2 and certain.
  known_kind_t& kind = dungeon_state_for_write().known_kinds_for_write()[id];
  if (kind.level == 2 && kind.certain) return false;
  kind = {2, true};
  return true;
}

void store_music_number(double number) {
  // Outside a battle the number is dropped, and the state is neither fetched nor marked as
  // changed.
  if (!battle::is_battle_running()) return;
  dungeon_state_for_write().music_number = truncate_to_int32(number);
}

}  // namespace velkor::data
