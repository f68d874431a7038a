#pragma once
// Texts composed from item records and the battle texts: item names with ability words,
// plus level, icon and curse colour; the special and description texts; the battle-log item
// label; and the equipment name with its effect list.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "data/items/item_record.h"
#include "vlib/text/basic_string.h"

struct bt_message_t;

namespace velkor::data {

struct item_name_options_t {
  int32_t name_index = 0;
  int32_t first_ability_index[2] = {0, 0};  // item types 7 and 8
  int32_t later_ability_index[2] = {0, 0};
  bool icon = false;
  bool plus_level = false;
  bool reveal = false;  // the identified form even for an unidentified item
};

// The empty string for an item with id 0.
string_t format_item_name(const item_t& item, const item_name_options_t& options);
string_t short_item_name(const item_t& item);
// The name with its icon and plus level, as log lines and the floor-item menu show it.
string_t labelled_item_name(const item_t& item);
// The short form's name with its icon and plus level, as menu titles and shortcut rows show it.
string_t titled_item_name(const item_t& item);
string_t long_item_name(const item_t& item);
string_t item_special_text(const item_t& item);
string_t item_description_text(const item_t& item);

// Fills the message's item placeholder with the item's label in the item colour.
void format_item_label(bt_message_t& message, const item_t& item);
// The name of the piece of that item type that the race wears; empty when it wears none.
string_t get_equip_name(int32_t race, int32_t item_type, bool short_form, bool with_effects);
// The item's effects for that wearer, each part after a comma.
string_t equipment_effect_text(const item_t& item, int32_t race);

// Formats a text from the data with one argument when its one conversion is of that kind
// ('s' a text, 'd' an integer; "%%" allowed, "%I32i" read as "%d"); any other text is
// returned unformatted with one log line.
string_t format_data_text(const string_t& format, char conversion, const char* text_argument,
                          int32_t number_argument);
// The same with a text then an integer ("%s" then "%d").
string_t format_data_text(const string_t& format, const char* text_argument, int32_t number_argument);
// The same with two integers ("%d" twice).
string_t format_data_numbers(const string_t& format, int32_t first, int32_t second);
// An argument of format_data_values: an integer ("%d") or a text ("%s").
struct data_value_t {
  data_value_t(int32_t value) : kind('d'), number(value) {}
  data_value_t(const char* value) : kind('s'), text(value) {}
  char kind;
  int32_t number = 0;
  const char* text = nullptr;
};
// The same with any sequence of integers and texts.
string_t format_data_values(const string_t& format, std::initializer_list<data_value_t> values);
// Whether the text holds exactly these conversions in this order ("s", "d", "sd").
bool data_format_fits(const string_t& format, std::string_view conversions);

}  // namespace velkor::data
