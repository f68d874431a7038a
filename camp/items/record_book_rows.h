#pragma once
// The lists the record book's commands open: the race list (every race numbered in this game, in
// race order) and the record book (companions, stored records and numbers never reached, sorted
// by the sort text of their names). The rows are a snapshot taken when the list is made.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "camp/items/itemlike_plugin.h"
#include "camp/menu/record_menu.h"
#include "data/party/imported_valets.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::camp {

enum class record_list_kind : uint8_t { races = 0, book = 1 };

// The kind word of this game's record numbers, and the bits of the kinds the book lists.
inline constexpr uint32_t kThisGameRecordKind = 0x10020;
inline constexpr uint32_t kListedRecordKindBits = 0x3b;

class record_menu_t::data_t : public itemlike_data_t {
 public:
  // 0 grey with the placeholder, 1 white, 2 yellow; the last two show the numbers.
  enum state_t : int32_t { never_met = 0, recorded = 1, companion = 2 };
  using values_t = std::array<int32_t, 3>;

  std::pair<int32_t, int32_t> key() const override { return {0, 0}; }
  string_t count_text() const override { return value_text_; }
  bool is_enabled() const override { return true; }
  uint32_t text_colour(bool enabled) const override;
  void describe(held_handles_t& held, int32_t preview_mode) const override;
  void describe_for_cursor(held_handles_t& held) const override { describe(held, 0); }
  int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                 bool flag) const override;

  // {level, youriki, youkon total}.
  virtual values_t values() const = 0;
  virtual void append_balloon(held_handles_t& held) const = 0;

  int32_t subject() const { return subject_; }
  int32_t state() const { return state_; }
  bool inactive() const { return inactive_; }

 protected:
  data_t(system_t* system, int32_t subject, int32_t state, bool inactive)
      : itemlike_data_t(system), subject_(subject), inactive_(inactive), state_(state) {}
  // Derived constructors call this once their values can be asked.
  void make_value_text();

 private:
  string_t value_text_;
  int32_t subject_;
  bool inactive_;
  int32_t state_;
};

// A race of this game, subject = race.
class record_menu_t::active_data_t : public record_menu_t::data_t {
 public:
  active_data_t(system_t* system, int32_t race, int32_t state);

  string_t label() const override;
  values_t values() const override;
  void append_balloon(held_handles_t& held) const override;
  std::unique_ptr<itemlike_data_t> clone() const override;
};

// A record number, subject = number, with its stored record when the record table had one.
class record_menu_t::inactive_data_t : public record_menu_t::data_t {
 public:
  inactive_data_t(system_t* system, int32_t number, int32_t state, const data::imported_valet_t* stored);

  string_t label() const override;
  values_t values() const override;
  void append_balloon(held_handles_t& held) const override;
  std::unique_ptr<itemlike_data_t> clone() const override;

 private:
  data::imported_valet_t stored_;
  bool present_;
};

class record_menu_t::plugin_t : public itemlike_plugin_t {
 public:
  // Builds every row at once from the race-number table given, the companions and the record
  // table.
  plugin_t(system_t* system, record_list_kind kind, std::span<const info::racenoinf_t> numbers);

  int width() override { return (static_cast<int>(label_width_) + 24) * 10; }
  string_t title() override;
  string_t title_right() override;
  bool has_close_line() override { return true; }
  void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;

  const std::vector<std::unique_ptr<data_t>>& rows() const { return rows_; }

 private:
  void build_race_list(std::span<const info::racenoinf_t> numbers);
  void build_record_book(std::span<const info::racenoinf_t> numbers);

  record_list_kind kind_;
  std::vector<std::unique_ptr<data_t>> rows_;
  uint32_t label_width_ = 16;
};

// The list over the game's race-number table.
std::unique_ptr<itemlike_plugin_t> make_record_list(system_t* system, record_list_kind kind);

// Three numbers right-aligned in eight characters each.
string_t record_value_columns(const record_menu_t::data_t::values_t& values);
// Text 187 placed in the 24 characters of the number columns, three right of centre.
string_t record_placeholder();

}  // namespace velkor::camp
