/*
 * Hangs the visible reactions to damage on the second anchor: turns, hurt and death motions, and
 * the return of inactive units. Mode 0 stages only that return; in other modes hit subjects react
 * along their pile-up links and marked ones burn. One working object lives for a single emit,
 * gathering a time window and the tokens that motions and shown units are tied to. Closing it must
 * come last, because the release times depend on the window the hits have widened. The links'
 * reach times are read here, so they must be filled in beforehand.
 */
#include "battle/act/motion/damage_part.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>

#include "battle/act/action.h"
#include "battle/act/anchor_chain.h"
#include "battle/act/runner.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"
#include "vlib/tree/value_cursor.h"

namespace velkor::battle::act {

namespace {

constexpr std::uint32_t kDeathMotion = 6;
// A pushed unit reacts a frame after its knock reaches it.
constexpr double kLinkReactionDelay = 1.0 / 15.0;

using node_ptr = std::shared_ptr<driver::node_t>;

// These overloads let the templates below take a subject or a pile-up, whose unit fields have
// different names.
std::int32_t unit_of(const subject_t& snapshot) { return snapshot.serial; }
std::int32_t unit_of(const pileup_t& snapshot) { return snapshot.unit; }

// The working data of one emit: the reaction window, which grows with the knocks that links
// pass on, and the handles that keep shown units and looping hurt motions alive.
class reactions_t {
 public:
  reactions_t(const damage_t& part, runner_t& runner, action_t& action, const anchor_nodes_t& nodes, double time,
              const timing_t& timing)
      : part_(part),
        iface_(*runner.iface),
        action_(action),
        anchor_(nodes.second),
        time_(time),
        moments_(timing.moments),
        window_(std::max(0.5, timing.moments[2] - time)) {}

  void hit_subject(subject_t& subject) {
    if (subject.links.empty()) {
      const bool dead = subject.gone == 1 || (subject.pileup && subject.pileup->gone == 1);
      const bool hit = subject.no_react == 0 || subject.pileup != nullptr;
      react(*anchor_, subject, dead, hit, subject.hit_time);
      return;
    }
    // Deaths are gathered from the subject and all its links first, because a unit may be marked
    // gone in a later record than the one that makes it react.
    std::set<std::int32_t> downed;
    if (subject.gone == 1) downed.insert(subject.serial);
    if (subject.pileup && subject.pileup->gone == 1) downed.insert(subject.pileup->unit);
    for (const pileup_link_t& link : subject.links)
      for (const pileup_t* pushed : {link.first.get(), link.second.get()})
        if (pushed != nullptr && pushed->gone == 1) downed.insert(pushed->unit);
    react(*anchor_, subject, downed.count(subject.serial) != 0, true, subject.hit_time);
    for (pileup_link_t& link : subject.links) {
      // The window grows by each reach time in turn: from 0.5, links at 0.3 and 0.6 make it 0.8
      // and then 1.4. It is not reset between subjects, so later ones start with the wider window.
      window_ = std::max(window_, link.reach_time + window_);
      if (!link.first) continue;
      const node_ptr wait = iface_.wait_time(*anchor_, link.reach_time + kLinkReactionDelay);
      react(*wait, *link.first, downed.count(link.first->unit) != 0, true, 0.0);
    }
  }

  void marked_subject(subject_t& subject) {
    if ((part_.mode & damage_t::kTurn) != 0 && subject.hit_dir != -1)
      iface_.turn(*anchor_, subject.serial, subject.hit_dir, false, false);
    if ((part_.mode & damage_t::kPlayMotions) == 0) return;
    const double hit_end = std::isnan(subject.hit_time) ? moments_[2] : moments_[8] + subject.hit_time;
    // With moment 8 at 1.0, a hit time of 0.2 and moment 1 at 0.4 the burn lasts 0.8 seconds;
    // anything shorter than 0.625 is raised to that.
    const double burn = std::max(hit_end - moments_[1], 0.625);
    iface_.play_motion(*anchor_, subject.serial, "FIRE", 3, true, 0.0, {});
    // Turns the hit direction halfway round the eight, so 6 becomes (6 + 4) % 8 = 2; a value
    // outside 0 to 7 gives -1.
    const std::int32_t away =
        subject.hit_dir >= 0 && subject.hit_dir < 8 ? (subject.hit_dir + 4) % 8 : -1;
    iface_.step(*anchor_, subject.serial, grid_point_to_float({subject.to_area.x0, subject.to_area.z0}), away,
                std::nullopt, 0.0f, NAN, 0.1, 0.2, 0.3f, nullptr, burn, std::nullopt);
  }

  // The inactive unit is shown again a little before moment 3.
  template <typename Snapshot>
  void show_inactive(const Snapshot& snapshot) {
    if (snapshot.ai_inactive == 0 && snapshot.inactive_flag == 0) return;
    // One token serves all the inactive units of this emit, so they are released together.
    if (!owner_) owner_ = driver::make_token();
    const node_ptr wait = iface_.wait_time(*anchor_, moments_[3] - time_ - 0.25);
    iface_.show(*wait, unit_of(snapshot), owner_, false, false, 0);
  }

  // The handles go when the window and the hurt motions are over.
  void close() {
    if (owner_) {
      const double shown = std::min(std::max(moments_[3] - 0.25, moments_[2]), window_ - 0.075);
      iface_.release(*iface_.wait_time(*anchor_, shown), std::move(owner_));
    }
    iface_.release(*iface_.wait_time(*anchor_, window_), std::move(holder_));
    for (auto& [end, handle] : hurt_handles_) iface_.release(*iface_.wait_time(*anchor_, end), std::move(handle));
  }

 private:
  template <typename Snapshot>
  void react(driver::node_t& where, Snapshot& snapshot, bool dead, bool hit, double hit_time) {
    const std::int32_t unit = unit_of(snapshot);
    if ((part_.mode & damage_t::kTurn) != 0 && snapshot.hit_dir != -1)
      iface_.turn(where, unit, snapshot.hit_dir, false, false);
    if ((part_.mode & damage_t::kPlayMotions) != 0 && (dead || hit)) {
      const std::uint32_t kind = hurt_motion_kind(part_.hurt);
      // NaN is tested first because std::max would return it as its first argument, and a NaN key
      // would break the ordering of the handle map.
      const double end = std::isnan(hit_time) ? window_ : std::max(moments_[8] + hit_time, window_);
      if (unit == action_.user.serial) {
        const node_ptr plain = iface_.anime_plain(where, unit, kind);
        iface_.hurt_end(*iface_.wait_time(*plain, end), unit, end);
      } else {
        // Motions ending at the same moment share one token, and so need a single release.
        std::shared_ptr<int>& handle = hurt_handles_[end];
        if (!handle) handle = driver::make_token();
        iface_.anime(where, unit, kind, handle, snapshot.reacted == 0, nullptr);
      }
    }
    // Set only after the hurt motion has read it, so that motion gets true on the first reaction
    // of this snapshot and false later.
    snapshot.reacted = 1;
    if (dead && (part_.mode & damage_t::kNoDeathMotion) == 0) {
      // The death motion's token is attached to the unit and not kept among the handles, so
      // closing the window does not release it.
      auto keeper = driver::make_token();
      const node_ptr death = iface_.anime(where, unit, kDeathMotion, keeper, false, nullptr);
      iface_.attach(*death, unit, std::shared_ptr<const void>(std::move(keeper)));
    }
    show_inactive(snapshot);
  }

  const damage_t& part_;
  Interface::interface_t& iface_;
  action_t& action_;
  node_ptr anchor_;
  double time_;
  // A reference into the caller's timing, which must outlive this object.
  const std::array<double, 11>& moments_;
  double window_;
  std::shared_ptr<int> owner_;
  std::shared_ptr<int> holder_ = driver::make_token();
  // Every hit makes these: they take their entries from the chains' pool.
  std::pmr::map<double, std::shared_ptr<int>> hurt_handles_{anchor_pool()};
};

}  // namespace

std::uint32_t hurt_motion_kind(std::int32_t hurt) {
  // Widened to 64 bits so that adding 11 to a very large value cannot overflow before the clamp: 0
  // gives 11, -5 also gives 11, and 100 or more gives 111.
  const std::int64_t kind = std::int64_t{hurt} + 11;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(kind, 11, 111));
}

damage_t::damage_t(value_cursor_t& items) : mode(items.read_int(3)), hurt(items.read_int(0)) {}

void damage_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time,
                    const timing_t& timing, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  // Leaves before any token or release wait is made when the lists this mode uses are empty.
  if (mode == 0 ? action.subjects.empty() : action.hit_subjects.empty() && action.marked_subjects.empty()) return;
  reactions_t reactions(*this, runner, action, nodes, time, timing);
  if (mode == 0) {
    for (const subject_t& subject : action.subjects) reactions.show_inactive(subject);
  } else {
    for (subject_t* subject : action.hit_subjects) reactions.hit_subject(*subject);
    for (subject_t* subject : action.marked_subjects) reactions.marked_subject(*subject);
  }
  reactions.close();
}

}  // namespace velkor::battle::act
