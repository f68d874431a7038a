#pragma once
// The battle text database "btText": every text of the battle and the camp by (group, id) or
// (group, id, index), loaded once on first use, and the battle-log messages composed from the
// templates of group 2 by filling their placeholders.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vlib/text/basic_string.h"

struct bt_text_group_t {
  std::map<int32_t, velkor::string_t> texts;
  std::map<int32_t, std::vector<velkor::string_t>> text_arrays;
};

// Loads the resource unless a load was tried already; a failed load is not retried.
void load_bt_text();
std::mutex& GetBtTextLock();
// The texts are valid until the game-data reset empties the store: copy them, never keep a
// reference across it.
const velkor::string_t& get_bt_text(int32_t group, int32_t id);
// Index 0 is the single text; index n the n-th element of the id's text array.
const velkor::string_t& get_bt_text_at(int32_t group, int32_t id, int32_t index);
// How many variants the id has: its text array's length, else 1 for a single text, else 0.
int32_t get_bt_text_count(int32_t group, int32_t id);
// The group's texts; an absent group is inserted empty.
std::map<int32_t, velkor::string_t>& get_bt_text_group(int32_t group);
// The group's text arrays; an absent group is inserted empty.
std::map<int32_t, std::vector<velkor::string_t>>& get_bt_text_arrays(int32_t group);
// Empties the store; the next lookup loads the resource again.
void reset_bt_text();

// Placeholder kinds of the message templates.
enum bt_tag_t : int { tag_unit = 0, tag_skill, tag_item, tag_item2, tag_trap, tag_num, tag_str, tag_col };

struct bt_message_t {
  std::wstring text;
  int item_fills = 0;
};

bt_message_t get_bt_message(int32_t id, int32_t index);
// The same into a message the caller keeps, its room kept: log lines are composed every turn.
void get_bt_message_into(bt_message_t& message, int32_t id, int32_t index);
velkor::string_t to_narrow_text(const bt_message_t& message);
// The narrow text up to its first null, as a C string of it reads: in a buffer of the thread's,
// valid until the next call.
std::string_view to_narrow_view(const bt_message_t& message);
// Replaces every placeholder of the kind by the text, in the colour when one is given; the
// first item fill of a message takes "<item>", later ones "<item2>".
bt_message_t& fill_tag(bt_message_t& message, int kind, const wchar_t* text, const wchar_t* colour);
bt_message_t& fill_tag_narrow(bt_message_t& message, int kind, const velkor::string_t& text, const wchar_t* colour);
bt_message_t& fill_unit_text(bt_message_t& message, int32_t id, const wchar_t* colour);
bt_message_t& fill_race_name(bt_message_t& message, int32_t race);
bt_message_t& fill_id_name(bt_message_t& message, int32_t id);
bt_message_t& fill_skill_name(bt_message_t& message, int32_t id);
bt_message_t& fill_num(bt_message_t& message, int32_t number);
bt_message_t& fill_col_text(bt_message_t& message, const wchar_t* text);

namespace velkor {
basic_string_t<char> make_basic_string(const char* text);
}  // namespace velkor
