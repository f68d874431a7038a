#include "battle_records/debug_texts.h"

#include "battle_records/bt_text.h"
#include "battle_records/game_mode_state.h"

namespace velkor::battle {
namespace {

struct seal_text_t {
  const char* word;    // a fixed text, or null for the btText entry
  std::int32_t id;     // group 0 id
  std::int32_t index;  // 0 the single text, n the n-th array element
};

// The entry of a seal kind; {null, 0, 0} for a kind without a name.
seal_text_t seal_text_of(std::int32_t kind) {
  // Kinds 1 to 9 name the gear that cannot be used, 21 to 29 the gear that does not protect.
  const std::int32_t index = kind >= 21 ? 10 : 5;
  const std::int32_t base = kind >= 21 ? kind - 20 : kind;
  switch (kind) {
    case -1:
      return {"seal", 0, 0};
    case 0:
      return {"none", 0, 0};
    case 2:
      return {"weapon_not_use", 0, 0};
    case 22:
      return {"protect_not_use", 0, 0};
    case 19:
      return {nullptr, 0x102, 5};
    case 39:
      return {nullptr, 0x102, 10};
    case 41:
      return {nullptr, 0x10d, 0};
    default:
      break;
  }
  const bool gear = (kind >= 1 && kind <= 9) || (kind >= 21 && kind <= 29);
  return gear ? seal_text_t{nullptr, 0x100 + base, index} : seal_text_t{nullptr, 0, 0};
}

}  // namespace

string_t game_mode_name(std::int32_t mode) {
  static const char* const names[] = {"Normal", "Kaerazu", "_rouge", "Kodoku"};
  if (mode >= 0 && mode <= 3) return string_t(names[mode]);
  string_t text;
  text.format("%d", mode);
  return text;
}

string_t hex_id_text(std::uint32_t id) {
  string_t text;
  text.format("0x%08x", id);
  return text;
}

string_t id_text(std::uint32_t id) {
  const std::uint32_t top = id >> 24;
  const bool stop = top == 0x26 || top == 0x29 || top == 0x2a;
  const string_t& name = get_bt_text(1, static_cast<std::int32_t>(stop ? id & 0xffffff : id));
  return name.length() > 0 ? name : hex_id_text(id);
}

string_t floor_style_text(std::int32_t difficulty_key) {
  const game_mode_state_t& state = game_mode_state();
  string_t text = game_mode_name(state.mode);
  if (state.maze_rank > 0) {
    text.append_format(" maze_like:%d", state.maze_rank);
    if (state.maze_value != 0) text.append_format(":%d", state.maze_value);
  }
  text.append_format(" difficulty:%s", get_bt_text(10, difficulty_key).c_str());
  return text;
}

string_t seal_kind_text(std::int32_t kind) {
  const seal_text_t entry = seal_text_of(kind);
  if (entry.word != nullptr) return string_t(entry.word);
  if (entry.id != 0) {
    const string_t& text = get_bt_text_at(0, entry.id, entry.index);
    if (text.length() > 0) return text;
  }
  return hex_id_text(static_cast<std::uint32_t>(kind));
}

}  // namespace velkor::battle
