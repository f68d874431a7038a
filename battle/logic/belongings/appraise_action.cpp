/*
 * Identifies bag entries along one of two routes, chosen by whether the record's chance is NaN:
 * every open entry, or one drawn at random along with the entries sharing its id. Both routes take
 * the same hit test, whose rolled answer is kept per unit, and fetch the bag for changing only
 * after a hit.
 */
#include "battle/logic/belongings/appraise_action.h"

#include <cmath>
#include <vector>

#include "battle/logic/belongings/belongings_actions.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/passives/usability_checks.h"
#include "data/sections/game_sections.h"

namespace velkor::battle::logic {
namespace {

// Positions are returned rather than references, so a selection made on the read-only list can be
// applied to the one modify() returns.
std::vector<std::size_t> unappraised_entries() {
  std::vector<std::size_t> found;
  const std::vector<data::item_t>& items = data::bag_section().records();
  for (std::size_t index = 0; index < items.size(); ++index)
    if (is_unappraised(items[index])) found.push_back(index);
  return found;
}

}  // namespace

std::int32_t appraise_miss_test(const info::skillinf_t& record, verdict_cache_t& cache,
                                target_entry_t& target) {
  const unit::unit_t& unit = *target.unit;
  const float rate = record.factors[0];
  // These checks precede the cache lookup, so a kept 0 does not let through a target that has
  // since fallen to 0.5 HP.
  if (unit.get_raw_hp() < 1.0 || is_fixture(unit)) return 1;
  if (!std::isnan(rate) && unappraised_entries().empty()) return 1;
  if (const auto found = cache.find(&unit); found != cache.end()) return found->second;
  // NaN is answered as a sure landing and never reaches the roll.
  const std::int32_t answer = std::isnan(rate) ? 0 : rate_roll(target, rate);
  cache[&unit] = answer;
  return answer;
}

bool appraise_t::is_hit(target_entry_t& target) { return appraise_miss_test(*record, verdicts, target) == 0; }

void appraise_t::note_identified(data::item_t& item) {
  // Keeps the address of an element of the bag's vector, which holds only until that vector
  // reallocates.
  if (touched != nullptr) touched->insert(&item);
  item.make_identified();
}

bool appraise_t::identify_all(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level < 2 || !is_hit(target)) return false;
  const std::vector<std::size_t> found = unappraised_entries();
  // A landed use counts as a success even with nothing to identify, unlike the single draw.
  if (found.empty()) return true;
  std::vector<data::item_t>& items = data::bag_section().modify();
  for (const std::size_t index : found) {
    note_identified(items[index]);
    if (act != nullptr) append_show_log_move(*act, item_label_line(98, items[index]));
  }
  return true;
}

bool appraise_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (std::isnan(chance())) return identify_all(subject, target);
  const std::vector<std::size_t> found = unappraised_entries();
  // Leaving here keeps the draw below from getting a bound of 0, and the pick stream does not
  // move.
  if (found.empty()) {
    if (act != nullptr) append_show_log_move(*act, item_label_line(147, {}));
    return false;
  }
  // The pick is drawn before the hit test, so a miss still moves the pick stream on.
  const auto pick = static_cast<std::size_t>(
      draw_below(rule_stream_t::appraisal_pick, static_cast<std::int32_t>(found.size())));
  if (subject.hit_level < 2 || !is_hit(target)) {
    if (act != nullptr) append_show_log_move(*act, item_label_line(148, {}));
    return false;
  }
  std::vector<data::item_t>& items = data::bag_section().modify();
  // The pick indexes the list of open entries, not the bag: with found = {2, 5, 9}, pick 1 is bag
  // entry 5.
  data::item_t& picked = items[found[pick]];
  note_identified(picked);
  // Entries with the same id become identified too, but only the drawn one is noted in `touched`
  // and named in the log.
  for (data::item_t& item : items)
    if (item.id == picked.id) item.make_identified();
  if (act != nullptr) append_show_log_move(*act, item_label_line(98, picked));
  return true;
}

}  // namespace velkor::battle::logic
