/*
 * Prepares what the later steps read: which subjects were hit or marked, which units meet a fate,
 * and which unit the camera returns to. The lists hold pointers into the action's subjects, so
 * those must stay in place while the lists are used. Showing the user hands out a weak reference
 * to the sequence's token and therefore belongs before the close.
 */
#include <memory_resource>
#include <set>

#include "battle/act/action.h"
#include "battle/act/anchor_chain.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/act/runner.h"
#include "battle/core/view.h"

namespace velkor::battle::act {

namespace {

// A follow-up's fate is always late. Its gone value is left for the caller to fill in, and no
// snapshot is linked.
fate_t fate_of(const pre_unit_t& snapshot) {
  fate_t fate;
  fate.unit = snapshot.unit;
  fate.kind = snapshot.kind;
  fate.info = snapshot.info;
  fate.area = snapshot.to_area;
  fate.traits = snapshot.traits;
  fate.late = true;
  return fate;
}

fate_t fate_of(const subject_t& subject, bool late) {
  fate_t fate;
  fate.snapshot = &subject;
  fate.unit = subject.serial;
  fate.kind = subject.kind;
  fate.info = subject.info;
  fate.area = subject.to_area;
  fate.traits = subject.side_word;
  fate.gone = subject.gone;
  fate.gone_kind = subject.gone_kind;
  fate.fate = subject.fate;
  fate.late = late;
  return fate;
}

// The follow-ups of a subject in order: its caused pile-up, then both ends of every link.
template <class Visit>
void for_each_follow_up(const subject_t& subject, Visit visit) {
  if (subject.pileup) visit(*subject.pileup);
  for (const pileup_link_t& link : subject.links) {
    if (link.first) visit(*link.first);
    if (link.second) visit(*link.second);
  }
}

bool is_hud_unit(std::int32_t traits) { return (traits & 1) != 0; }

}  // namespace

// Clears the three lists first, so a repeated call does not double them. Fates are stored in a
// fixed order: subjects, then follow-ups, then the user.
void list_subjects_and_fates(action_t& action) {
  action.hit_subjects.clear();
  action.marked_subjects.clear();
  action.fates.clear();
  for (subject_t& subject : action.subjects) {
    // A subject with hit_level 1 and a cue source is marked, not hit; one that has neither a hit
    // nor a cue source enters no list.
    if (subject.missed == 0 && subject.hit_level >= 2)
      action.hit_subjects.push_back(&subject);
    else if (subject.cue_source != nullptr)
      action.marked_subjects.push_back(&subject);
  }
  // Room for every subject and the user; follow-ups may go beyond it.
  action.fates.reserve(action.subjects.size() + 1);
  // Every action makes these: they take their entries from the chains' pool.
  std::pmr::set<std::int32_t> follow_ups{anchor_pool()};
  // All follow-up units are gathered before any fate is made, because a subject may be the
  // follow-up of one that comes later in the list.
  for (const subject_t& subject : action.subjects)
    for_each_follow_up(subject, [&](const pre_unit_t& pileup) { follow_ups.insert(pileup.unit); });
  std::pmr::set<std::int32_t> recorded{anchor_pool()};
  // Recorded early so that a follow-up naming the user adds no second entry; the user's own fate
  // is added at the end.
  if (action.user.gone != 0) recorded.insert(action.user.serial);
  for (const subject_t& subject : action.subjects) {
    if (subject.gone == 0 && subject.fate <= 0) continue;
    // Late fates get their line at moment 8 instead of moment 6 in stage_outcomes. A subject is
    // late if it is someone's follow-up or has follow-ups itself.
    const bool late = follow_ups.count(subject.serial) != 0 || subject.pileup || !subject.links.empty();
    action.fates.push_back(fate_of(subject, late));
    recorded.insert(subject.serial);
  }
  for (const subject_t& subject : action.subjects)
    for_each_follow_up(subject, [&](const pileup_t& pileup) {
      // The gone test comes first, so a pile-up that is not gone does not block a later one for
      // the same unit. If unit 7 is gone at the ends of two links, only the first makes a fate.
      if (pileup.gone == 0 || !recorded.insert(pileup.unit).second) return;
      fate_t fate = fate_of(pileup);
      fate.gone = pileup.gone;
      action.fates.push_back(fate);
    });
  if (action.user.gone != 0) {
    fate_t fate = fate_of(action.user, false);
    fate.owner = action.user.owner;
    action.fates.push_back(fate);
  }
}

// The player is the default. A user with bit 0 set settles it at once; otherwise the last match
// wins, and subjects override the others.
void choose_focus(sequence_t& sequence) {
  const action_t& action = sequence.action;
  sequence.focus_unit = action.player_serial;
  sequence.focus_area = action.player_area;
  if (is_hud_unit(action.user.side_word)) {
    sequence.focus_unit = action.user.serial;
    sequence.focus_area = action.user.to_area;
    return;
  }
  for (const auto& [unit, other] : action.others)
    if (is_hud_unit(other.side_word)) {
      sequence.focus_unit = other.serial;
      sequence.focus_area = other.to_area;
    }
  for (const subject_t& subject : action.subjects)
    if (is_hud_unit(subject.side_word)) {
      sequence.focus_unit = subject.serial;
      sequence.focus_area = subject.to_area;
    }
}

void show_user(sequence_t& sequence) {
  user_t& user = sequence.action.user;
  driver::node_t& start = *sequence.chains.second.start;
  if (user.ai_inactive != 0)
    sequence.iface.show(start, user.serial, std::weak_ptr<const void>(sequence.token), Interface::fade_spec_t{},
                        Interface::fade_spec_t{}, 0);
  if (user.conditions_changed != 0) {
    // Cleared so that the same change is not shown twice.
    user.conditions_changed = 0;
    sequence.iface.conditions(start, user.serial, user.conditions_shown, user.conditions_removed);
  }
}

}  // namespace velkor::battle::act
