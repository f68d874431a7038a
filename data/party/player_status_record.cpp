/*
 * Keeps the status of the player and of each companion as saved bytes, as decoded fields or as
 * both, and converts between them on demand. set_stored takes new bytes and makes the fields
 * stale, get decodes them once, get_for_write makes the bytes stale, and encoded rebuilds stale
 * bytes. The player's bytes enclose those of the companions, so changing a companion also requires
 * marking the player's record as changed.
 */
#include "data/party/player_status_record.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "data/sections/game_sections.h"
#include "vlib/log.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::data {
namespace {

packed_node_t read_root(const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* position = bytes.data();
  return packed_node_t::read(position, bytes.data() + bytes.size(), false);
}

void LogSavedValuesClamped() { LogPrintf("GameData: status: saved values out of range were brought into range."); }

// Reads the fields in the order encoded() writes them: HP, conditions, value. Whatever a short
// array lacks keeps the default set by reset().
void decode_valet(valet_status_t& status, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr || elements->empty()) return;
  const packed_node_t* cursor = elements->data();
  const packed_node_t* end = cursor + elements->size();
  status.hp = cursor->as_double_or(status.hp);
  ++cursor;
  read_condition_map(status.passives, cursor, end);
  if (cursor != end) status.value = cursor->as_int_or(status.value);
  // The default DBL_MAX is finite and passes this test. A correction changes the field only: the
  // stored bytes stay valid, and encoded() returns them as they were until something is written.
  if (!std::isfinite(status.hp)) {
    status.hp = DBL_MAX;
    LogSavedValuesClamped();
  }
}

}  // namespace

valet_status_t::valet_status_t() : hp(DBL_MAX), value(0) {}

void valet_status_t::reset() {
  hp = DBL_MAX;
  passives.clear();
  value = 0;
}

valet_status_t& valet_status_t::get() {
  if (!decoded_) {
    // Needed because decoding overwrites only the fields it finds; without it, values from earlier
    // bytes would remain.
    reset();
    if (stored_valid_ && !stored_.empty()) decode_valet(*this, read_root(stored_));
    decoded_ = true;
  }
  return *this;
}

valet_status_t& valet_status_t::get_for_write() {
  get();
  // Must follow get(), which reads the bytes only while this flag is set. Cleared first, an
  // undecoded record would come out with its defaults and lose its saved state.
  stored_valid_ = false;
  return *this;
}

// Replaces any change not yet encoded. The fields keep their old values until the next get().
void valet_status_t::set_stored(const std::uint8_t* first, const std::uint8_t* last) {
  stored_.assign(first, last);
  stored_valid_ = true;
  decoded_ = false;
}

const std::vector<std::uint8_t>& valet_status_t::encoded() {
  // Valid bytes are returned without being decoded, so an untouched companion is saved exactly as
  // it was loaded.
  if (!stored_valid_) {
    get();
    tree_array_writer_t writer;
    writer.write_double(hp);
    write_condition_map(writer, passives);
    writer.write_int(value);
    stored_.clear();
    writer.finish_append(stored_);
    stored_valid_ = true;
  }
  return stored_;
}

player_status_t::player_status_t()
    : hp(DBL_MAX), mp(INT32_MAX), tp(INT32_MAX), dp(0.0f), vision(0), kind16_mask(-1), kind58_id(0) {}

void player_status_t::reset() {
  hp = DBL_MAX;
  mp = INT32_MAX;
  tp = INT32_MAX;
  dp = 0.0f;
  passives.clear();
  valets.clear();
  vision = 0;
  kind16_mask = -1;
  kind58_id = 0;
}

player_status_t& player_status_t::get() {
  if (!decoded_) {
    // Also drops all companions and the worked-out fields. A reference from valet() must therefore
    // not be kept across set_stored() and the next get().
    reset();
    if (stored_valid_ && !stored_.empty()) decode(read_root(stored_));
    decoded_ = true;
  }
  return *this;
}

player_status_t& player_status_t::get_for_write() {
  get();
  stored_valid_ = false;
  return *this;
}

void player_status_t::set_stored(const std::uint8_t* first, const std::uint8_t* last) {
  stored_.assign(first, last);
  stored_valid_ = true;
  decoded_ = false;
}

// The reference is to the record's own buffer, which the next set_stored() or re-encoding
// overwrites.
const std::vector<std::uint8_t>& player_status_t::encoded() {
  if (!stored_valid_) {
    encode_into(stored_);
    stored_valid_ = true;
  }
  return stored_;
}

valet_status_t& player_status_t::valet(int32_t race) {
  // The lookup inserts an empty pointer for a new race, filled on the next line. The player's
  // bytes are not made stale by this.
  std::shared_ptr<valet_status_t>& slot = get().valets[race];
  if (!slot) slot = std::make_shared<valet_status_t>();
  return *slot;
}

void player_status_t::decode(const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr || elements->empty()) return;
  // Element 0 holds the player's own fields. If it is unusable they stay at their defaults, and
  // the companions after it are still read.
  if (const packed_node_t::array_t* head = (*elements)[0].array(); head != nullptr && !head->empty()) {
    const packed_node_t* cursor = head->data();
    const packed_node_t* end = cursor + head->size();
    hp = cursor->as_double_or(hp);
    ++cursor;
    // Each field checks the end first, so a head of two elements sets HP and MP and leaves the
    // rest at their defaults.
    if (cursor != end) mp = (cursor++)->as_int_or(mp);
    if (cursor != end) tp = (cursor++)->as_int_or(tp);
    if (cursor != end) {
      const packed_result_t<float> read = (cursor++)->as_float();
      if (read.ok) dp = read.value;
    }
    read_condition_map(passives, cursor, end);
    // A non-finite real comes from no game: each goes back to its field's default.
    const bool hp_bad = !std::isfinite(hp);
    const bool dp_bad = !std::isfinite(dp);
    if (hp_bad) hp = DBL_MAX;
    if (dp_bad) dp = 0.0f;
    if (hp_bad || dp_bad) LogSavedValuesClamped();
  }
  for (std::size_t i = 1; i < elements->size(); ++i) {
    const packed_node_t::array_t* entry = (*elements)[i].array();
    if (entry == nullptr || entry->empty()) continue;
    const packed_result_t<int32_t> race = (*entry)[0].as_int();
    if (!race.ok || race.value == 0) continue;
    // A race that occurs twice shares one slot, and the later bytes replace the earlier.
    std::shared_ptr<valet_status_t>& slot = valets[race.value];
    if (!slot) slot = std::make_shared<valet_status_t>();
    // An entry without a second element gives an empty range, which get() turns into default
    // values.
    const std::pair<const std::uint8_t*, const std::uint8_t*> bytes =
        entry->size() > 1 ? (*entry)[1].as_binary() : std::pair<const std::uint8_t*, const std::uint8_t*>{};
    // Only the bytes are copied here; the companion decodes them on its own first get().
    slot->set_stored(bytes.first, bytes.second);
  }
}

// The stored form replaces `out`, whose storage is kept from save to save.
void player_status_t::encode_into(std::vector<std::uint8_t>& out) {
  get();
  tree_array_writer_t writer;
  {
    // The block ends this nested writer before the first companion's array is opened on the same
    // parent.
    tree_array_writer_t head = tree_array_writer_t::open_nested(writer);
    head.write_double(hp);
    head.write_int(mp);
    head.write_int(tp);
    head.write_float(dp);
    write_condition_map(head, passives);
  }
  for (const auto& [race, status] : valets) {
    tree_array_writer_t entry = tree_array_writer_t::open_nested(writer);
    entry.write_int(race);
    const std::vector<std::uint8_t>& bytes = status->encoded();
    entry.put_binary(bytes.data(), bytes.data() + bytes.size());
  }
  out.clear();
  writer.finish_append(out);
}

player_status_t& player_status() { return player_status_holder().get().get(); }

bool set_valet_hp(int32_t race, double hp) {
  if (race == 0) return false;
  player_status_t& status = player_status();
  // Without this the player's encoded() could return its old bytes, which still enclose the
  // companion's old HP.
  status.mark_changed();
  status.valet(race).get_for_write().hp = hp;
  return true;
}

double get_valet_hp(int32_t race) {
  if (race == 0) return 0.0;
  player_status_t* record = player_status_holder().find();
  if (record == nullptr) return DBL_MAX;  // asking does not create the record
  player_status_t& status = record->get();
  const auto found = status.valets.find(race);
  // Uses find, not valet(), so that asking adds no sub-record either.
  if (found == status.valets.end() || !found->second) return DBL_MAX;
  return found->second->get().hp;
}

}  // namespace velkor::data
