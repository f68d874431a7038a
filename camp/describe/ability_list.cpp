/*
 * Turns an item's passives and a few of its flags into display lines. Both build_ability_list
 * overloads point an ability_builder_t at a source, a finished passive table or the item itself,
 * then run the same fill_ability_list over it; the fixed sequence of calls in there sets the order
 * of the lines. The builder's lines pass through add_ability_line, which counts a repeat instead
 * of appending it, and join_ability_list later unfolds those counts into one string.
 */
#include "camp/describe/ability_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/describe/description_texts.h"
#include "camp/describe/colour_tags.h"
#include "data/items/item_passives.h"
#include "data/items/item_text.h"
#include "vlib/math/rounding.h"

namespace velkor::camp {
namespace {

constexpr uint32_t kExtraAbilityFlag = 0x04;

struct condition_text_t {
  int32_t condition;
  int32_t text;
};
// The order here is the order of display, which is not numeric: 0x24000006 comes before
// 0x24000005. A condition absent from the table gives no line.
constexpr condition_text_t kConditionTexts[] = {
    {0x24000014, 258}, {0x24000001, 259}, {0x24000002, 260}, {0x24000003, 261},
    {0x24000004, 262}, {0x24000006, 263}, {0x24000005, 264}, {0x24000008, 265},
    {0x2400000b, 266}, {0x2400000d, 267}, {0x2400000f, 268},
};

// The three integers after the parameter: sign value, scope flag, name id.
int32_t passive_word(const info::passiveinf_t& record, int index) {
  int32_t value = 0;
  // The field is raw bytes, so the copy avoids an unaligned or wrongly typed read; index 1 reads
  // bytes 4 to 7.
  std::memcpy(&value, record.unknown_20 + 4 * index, sizeof value);
  return value;
}
int32_t sign_value(const info::passiveinf_t& record) { return passive_word(record, 0); }
int32_t scope_flag(const info::passiveinf_t& record) { return passive_word(record, 1); }

string_t with_name(int32_t format, const string_t& name) {
  return data::format_data_text(text0(format), 's', name.c_str(), 0);
}

int32_t round_half_away(float value) { return truncate_to_int32(std::round(static_cast<double>(value))); }

// Reads each kind from a built table or straight from an item's sources; its lists are cleared,
// not freed, between items so that a cursor passing equipment rows allocates nothing here.
class ability_builder_t {
 public:
  // Keeps a pointer, so the table must outlive the calls that read it. The null item_ is what
  // makes each and has take the table.
  void start(const data::passive_table_t& passives) {
    passives_ = &passives;
    item_ = nullptr;
    clear();
  }
  void start(const data::item_t& item, int32_t race) {
    passives_ = nullptr;
    item_ = &item;
    race_ = race;
    clear();
  }

  template <class Add>
  void each(int32_t kind, Add add) {
    // Calls add once per counted copy, and a count of 0 still gives one call.
    auto repeat = [&add](const info::passiveinf_t& record, uint32_t count) {
      for (uint32_t n = 0; n < std::max<uint32_t>(count, 1u); ++n) add(record);
    };
    if (item_ != nullptr) {
      data::for_each_item_passive(*item_, race_, true, kind, repeat);
      return;
    }
    auto [first, last] = passives_->equal_range(data::passive_kind(kind));
    for (auto at = first; at != last; ++at)
      if (at->second.first.record != nullptr) repeat(*at->second.first.record, at->second.second);
  }
  bool has(int32_t kind) const {
    if (item_ == nullptr) return passives_->count(data::passive_kind(kind)) != 0;
    bool found = false;
    data::for_each_item_passive(*item_, race_, true, kind, [&found](const info::passiveinf_t&, uint32_t) {
      found = true;
    });
    return found;
  }
  // A missing text would leave a bare separator in the list.
  void add(const string_t& line) {
    if (!line.empty()) add_ability_line(list, line);
  }
  void add_each(int32_t kind, int32_t text_id) {
    each(kind, [&](const info::passiveinf_t&) { add(text0(text_id)); });
  }

  // Runs over the kind's passives once per table row, so lines follow kConditionTexts and not the
  // order of the passives. entry picks which part of the condition's text is used.
  void conditions(int32_t kind, int32_t entry, bool retag) {
    for (const condition_text_t& pair : kConditionTexts)
      each(kind, [&](const info::passiveinf_t& record) {
        if (record.value_id != pair.condition) return;
        const string_t& line = get_bt_text_at(0, pair.text, entry);
        // The colour changes before the line is added, so add_ability_line compares recoloured
        // texts and a red line is counted apart from the same text in another colour.
        add(retag ? retag_colours(line, 0xff0000) : line);
      });
  }
  // Whether the record is named for the first time in this list.
  bool first_naming(const info::passiveinf_t& record) {
    // Compares addresses, not contents: the repeated calls that each makes for one counted record
    // are caught, while an equal record stored elsewhere counts as new.
    if (std::find(named_.begin(), named_.end(), &record) != named_.end()) return false;
    named_.push_back(&record);
    return true;
  }

  ability_list_t list;

 private:
  void clear() {
    list.clear();
    named_.clear();
  }

  const data::passive_table_t* passives_ = nullptr;
  const data::item_t* item_ = nullptr;
  int32_t race_ = 0;
  std::vector<const info::passiveinf_t*> named_;
};

void add_signed_pair(ability_builder_t& builder, float amount, float rate, int32_t positive, int32_t negative,
                     const string_t& name) {
  // Mixed signs give both lines: amount 5 with rate -0.1 adds the positive text and then the
  // negative one. Two zeros add nothing.
  if (amount > 0.0f || rate > 0.0f) builder.add(with_name(positive, name));
  if (amount < 0.0f || rate < 0.0f) builder.add(with_name(negative, name));
}

void add_named_rate(ability_builder_t& builder, int32_t kind, int32_t positive, int32_t negative) {
  builder.each(kind, [&](const info::passiveinf_t& record) {
    const string_t name = static_cast<uint32_t>(record.value_id) == 0x80000000u ? text0(209)
                                                                                 : get_bt_text(1, record.value_id);
    if (record.scale == 0.0f || name.empty()) return;
    builder.add(with_name(record.scale > 0.0f ? positive : negative, name));
  });
}

}  // namespace

void add_ability_line(ability_list_t& list, const string_t& text) {
  // Matches on the exact text and leaves an entry where it first appeared: A, B, A gives A counted
  // 2, then B counted 1.
  for (auto& [line, count] : list)
    if (line == text) {
      ++count;
      return;
    }
  list.emplace_back(text, 1);
}

string_t format_recovery_line(float rate, float amount) {
  const int32_t p = round_half_away(rate * 100.0f);
  const int32_t a = round_half_away(amount);
  if (p == 0 && a == 0) return string_t();
  string_t figures;
  bool good = true;
  if (p != 0) {
    // With a rate present its sign alone chooses the text, and the amount is flipped along with
    // it: rate -0.1 and amount -5 give the figures 10 and 5, whereas amount 5 would give -5.
    good = p > 0;
    const int32_t shown_p = good ? p : -p;
    const int32_t shown_a = good ? a : -a;
    if (a == 0)
      figures.format("%d%%", shown_p);
    else
      figures.format("%d%%%-d", shown_p, shown_a);
  } else {
    good = a > 0;
    figures.format("%d%%", good ? a : -a);
  }
  return with_name(good ? 231 : 232, figures);
}

namespace {

void fill_ability_list(ability_builder_t& builder, const data::item_t& item) {
  builder.add_each(21, 221);
  builder.conditions(2, 7, false);
  builder.conditions(62, 7, true);
  builder.conditions(3, 12, false);
  builder.add_each(19, 218);
  builder.each(57, [&](const info::passiveinf_t& record) {
    // One line per record here, however often it is counted; a second record with the same name
    // still raises the line's count.
    if (!builder.first_naming(record) || !(record.addend > 0.0f || record.scale > 0.0f)) return;
    const string_t& name = get_bt_text(1, record.value_id);
    if (!name.empty()) builder.add(with_name(219, name));
  });
  builder.add_each(64, 246);
  builder.add_each(20, 220);
  builder.add_each(82, 247);
  builder.each(8, [&](const info::passiveinf_t& record) {
    if (record.value_id != 1) return;
    const string_t line = format_recovery_line(record.scale, record.addend);
    if (!line.empty()) builder.add(line);
  });
  builder.each(97, [&](const info::passiveinf_t& record) {
    const string_t& name = record.value_id == 1 ? get_bt_text(1, kCategoryWithOwnTexts) : text0(213);
    add_signed_pair(builder, record.addend, record.scale, 231, 232, name);
  });
  builder.each(9, [&](const info::passiveinf_t& record) {
    if (record.scale > 0.0f) builder.add(text0(233));
    if (record.scale < 0.0f) builder.add(text0(234));
  });
  add_named_rate(builder, 63, 235, 236);
  add_named_rate(builder, 72, 237, 238);
  builder.each(115, [&](const info::passiveinf_t& record) {
    const string_t name = scope_flag(record) == 1 ? get_bt_text(1, kCategoryWithOwnTexts) : string_t();
    add_signed_pair(builder, record.addend, record.scale, 243, 244, name);
  });
  builder.each(10, [&](const info::passiveinf_t& record) {
    // This kind is judged by the integer sign word, not by addend or scale.
    if (sign_value(record) > 0) builder.add(text0(229));
    if (sign_value(record) < 0) builder.add(text0(230));
  });
  builder.each(15, [&](const info::passiveinf_t& record) {
    if (record.addend > 0.0f) builder.add(text0(228));
  });
  builder.each(105, [&](const info::passiveinf_t& record) {
    // The two figures are judged apart, so one record can add two lines, addend under the name in
    // text 210 and scale under the one in 211.
    if (record.addend > 0.0f) builder.add(with_name(241, text0(210)));
    if (record.addend < 0.0f) builder.add(with_name(242, text0(210)));
    if (record.scale > 0.0f) builder.add(with_name(241, text0(211)));
    if (record.scale < 0.0f) builder.add(with_name(242, text0(211)));
  });
  builder.each(13, [&](const info::passiveinf_t& record) {
    if (record.addend < 0.0f) builder.add(text0(239));
    if (record.addend > 0.0f) builder.add(text0(240));
  });
  builder.each(79, [&](const info::passiveinf_t& record) {
    const float a = record.addend;
    const float r = record.scale;
    // Needs a positive addend without a positive scale, or a negative scale with an addend of at
    // least 0: 10 and 0 pass, 0 and -0.5 pass, 10 and 0.2 do not.
    if ((a > 0.0f && r <= 0.0f) || (a >= 0.0f && r < 0.0f)) builder.add(text0(245));
  });
  // Presence alone matters for these kinds, so each adds its line once however many passives carry
  // it.
  for (auto [kind, id] : {std::pair{12, 227}, {16, 225}, {65, 224}, {14, 226}, {107, 223}})
    if (builder.has(kind)) builder.add(text0(id));
  if (item.info != nullptr && (item.info->flags1 & kExtraAbilityFlag) != 0) builder.add(text0(217));
  if (item.is_equipment() && item.is_cursed()) builder.add(text0(222));
}

}  // namespace

ability_list_t build_ability_list(const data::item_t& item, const data::passive_table_t& passives) {
  ability_builder_t builder;
  builder.start(passives);
  fill_ability_list(builder, item);
  // The list is a member of the local builder, not a local itself, so without std::move the return
  // would copy it.
  return std::move(builder.list);
}

const ability_list_t& build_ability_list(const data::item_t& item, int32_t race) {
  // One builder per thread keeps its vectors' capacity between calls; start empties the very list
  // that the previous call's reference points at.
  thread_local ability_builder_t builder;
  builder.start(item, race);
  fill_ability_list(builder, item);
  return builder.list;
}

string_t join_ability_list(const ability_list_t& list) {
  std::string out;
  bool first = true;
  for (const auto& [line, count] : list)
    for (int32_t n = 0; n < count; ++n) {
      // Repeats of the first entry already take text 215, because first drops after one copy, not
      // after one entry.
      out += (first ? text0(214) : text0(215)).view();
      out += line.view();
      first = false;
    }
  return string_t(out.c_str());
}

}  // namespace velkor::camp
