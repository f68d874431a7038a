/*
 * Implements the battle view by recording what is asked of it. Queued calls create nodes that add
 * their entry to play_log when a driver reaches them, so the log follows the order of play, while
 * cockpit calls and record_order write at once. Work goes to one of three containers, labelled A,
 * B and root, or behind an existing node, labelled "after". Callbacks attached to the nodes update
 * shared state such as the actors and the caption holder. The nodes keep raw pointers to the view
 * or its log, so the view must outlive them.
 */
#include "battle/core/recording_view.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>


namespace velkor::Interface {

namespace {

// A general command: an entry for the log plus an optional callback that applies its effect on the
// view.
class recorded_command_t : public driver::node_t {
 public:
  recorded_command_t(recording_view_t* view, played_command_t command, std::function<void()> callback)
      : view_(view), command_(std::move(command)), callback_(std::move(callback)) {}

  // The entry is logged first, then the on_played hook runs, then the callback. The hook therefore
  // finds the command in play_log but not yet its effect; for add_actor, the new actor isn't in
  // the map at that point.
  void on_drive() override {
    view_->play_log.push_back(command_);
    if (view_->on_played) view_->on_played(command_, *this);
    if (callback_) callback_();
    finish();
  }

  std::int32_t serial() const { return command_.serial; }

 private:
  recording_view_t* view_;
  played_command_t command_;
  std::function<void()> callback_;
};

// A battle-log line: recorded unless cancelled when reached.
class log_command_t : public driver::node_t {
 public:
  log_command_t(std::vector<played_command_t>* log, played_command_t command, std::weak_ptr<const void> pin,
                std::shared_ptr<bool> cancelled)
      : log_(log), command_(std::move(command)), pin_(std::move(pin)), cancelled_(std::move(cancelled)) {}

  void on_drive() override {
    // The flag is read when the line is reached, so a caller can still cancel after pushing. A
    // null flag means the line can't be cancelled. A cancelled line finishes like any other and
    // doesn't hold up what follows.
    if (!cancelled_ || !*cancelled_) log_->push_back(command_);
    finish();
  }

 private:
  std::vector<played_command_t>* log_;
  played_command_t command_;
  std::weak_ptr<const void> pin_;
  std::shared_ptr<bool> cancelled_;
};

// Joins the two halves into one number. Going through uint32 prevents sign extension: low -1 with
// high 0 gives 4294967295, and low 5 with high 1 gives 4294967301. A double holds such integers
// exactly up to 2^53.
double log_key_number(std::int32_t key_low, std::int32_t key_high) {
  return static_cast<double>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(key_high)) << 32 |
                             static_cast<std::uint32_t>(key_low));
}

}  // namespace

interface_t::command_t recording_view_t::log(where_t& where, std::int32_t key_low, std::int32_t key_high,
                                             const basic_string_t<char>& text) {
  return log_unless(where, key_low, key_high, text, {}, nullptr);
}

interface_t::command_t recording_view_t::log_unless(where_t& where, std::int32_t key_low, std::int32_t key_high,
                                                    const basic_string_t<char>& text, std::weak_ptr<const void> pin,
                                                    std::shared_ptr<bool> cancelled) {
  return where.push(std::make_shared<log_command_t>(
      &play_log, played_command_t{queue_name(where), "log", 0, {log_key_number(key_low, key_high)}, text.to_std_string()},
      std::move(pin), std::move(cancelled)));
}

recording_view_t::recording_view_t(advancer::container_t& advancers)
    : first_(std::make_unique<driver::container_t>(advancers, INT32_MIN + 4)),
      second_(std::make_unique<driver::container_t>(advancers, INT32_MIN + 5)),
      root_(std::make_unique<driver::container_t>(advancers, INT32_MIN + 3)) {}

recording_view_t::~recording_view_t() = default;

// Any name other than A or B selects the root container.
driver::container_t& recording_view_t::container_of(const char* queue) {
  if (std::strcmp(queue, "A") == 0) return *first_;
  if (std::strcmp(queue, "B") == 0) return *second_;
  return *root_;
}

std::shared_ptr<recorded_actor_t> recording_view_t::find_actor(std::int32_t serial) {
  const auto found = actors.find(serial);
  return found == actors.end() ? nullptr : found->second;
}

// A record for a serial with no actor is dropped, so the add_actor command must have played before
// this is called.
void recording_view_t::attach(std::int32_t serial, std::shared_ptr<void> record) {
  if (const std::shared_ptr<recorded_actor_t> actor = find_actor(serial)) actor->attachments.push_back(std::move(record));
}

bool recording_view_t::is_hidden(std::int32_t serial) {
  const std::shared_ptr<recorded_actor_t> actor = find_actor(serial);
  return actor && actor->hidden;
}

// Builds the node without pushing it; the queue name is only the label written to the log.
std::shared_ptr<driver::node_t> recording_view_t::command(const char* queue, std::string operation,
                                                          std::int32_t serial, std::vector<double> numbers,
                                                          std::string text, std::function<void()> callback) {
  return std::make_shared<recorded_command_t>(
      this, played_command_t{queue, std::move(operation), serial, std::move(numbers), std::move(text)},
      std::move(callback));
}

// The same name picks the container and labels the entry. An unknown name runs on root but is
// logged as it was given.
std::shared_ptr<driver::node_t> recording_view_t::queue(const char* queue, std::string operation, std::int32_t serial,
                                                        std::vector<double> numbers, std::string text,
                                                        std::function<void()> callback) {
  return container_of(queue).push(
      command(queue, std::move(operation), serial, std::move(numbers), std::move(text), std::move(callback)));
}

// Writes to the log at once, so the entry can come before commands that were queued earlier and
// haven't played yet.
void recording_view_t::record_order(std::string operation, std::int32_t serial, std::vector<double> numbers,
                                    std::string text) {
  play_log.push_back({"order", std::move(operation), serial, std::move(numbers), std::move(text)});
}

// The actor comes into being when the command plays; until then find_actor returns null for a new
// serial. Adding a serial again replaces its record, and the new one starts without the old
// attachments.
std::shared_ptr<driver::node_t> recording_view_t::add_actor(const char* queue, std::int32_t serial) {
  return this->queue(queue, "add_actor", serial, {}, {}, [this, serial] {
    auto actor = std::make_shared<recorded_actor_t>();
    actor->serial = serial;
    actors[serial] = std::move(actor);
  });
}

// Compares addresses, so only the three containers themselves have names. A command pushed behind
// another node is labelled "after", whichever container that node runs in.
const char* recording_view_t::queue_name(const where_t& where) const {
  if (&where == first_.get()) return "A";
  if (&where == second_.get()) return "B";
  if (&where == root_.get()) return "root";
  return "after";
}

interface_t::command_t recording_view_t::push(where_t& where, std::string operation, std::int32_t serial,
                                              std::vector<double> numbers, std::string text,
                                              std::function<void()> callback) {
  return where.push(command(queue_name(where), std::move(operation), serial, std::move(numbers), std::move(text),
                            std::move(callback)));
}

interface_t::command_t recording_view_t::add_actor(where_t& where, std::int32_t serial) {
  return push(where, "add_actor", serial, {}, {}, [this, serial] {
    auto actor = std::make_shared<recorded_actor_t>();
    actor->serial = serial;
    actors[serial] = std::move(actor);
  });
}

namespace {

// Finishes once the watched object has expired.
class watch_command_t : public driver::stopper_t {
 public:
  watch_command_t(std::vector<played_command_t>* log, played_command_t command, std::weak_ptr<void> watched)
      : driver::stopper_t({std::move(watched)}), log_(log), command_(std::move(command)) {}

  // The entry is written when the wait ends, not when it starts. Its place in the log therefore
  // shows what played before the watched object expired.
  void on_finish() override { log_->push_back(command_); }

 private:
  std::vector<played_command_t>* log_;
  played_command_t command_;
};

}  // namespace

// Joins the unfinished commands in the queue that belong to the given units. Serial 0 is left out
// because commands without a unit use it. Only recorded_command_t nodes match, so log lines and
// waits are passed over, even a unit_wait that carries a serial.
interface_t::command_t recording_view_t::select_actor_commands(driver::container_t& queue,
                                                               const std::vector<std::int32_t>& units) {
  // Sorts a copy because binary_search needs ordered input; the predicate then owns that copy and
  // doesn't depend on the caller's vector.
  std::vector<std::int32_t> sorted = units;
  std::sort(sorted.begin(), sorted.end());
  return queue.join_if([sorted = std::move(sorted)](const driver::node_t& node) {
    const auto* recorded = dynamic_cast<const recorded_command_t*>(&node);
    return recorded != nullptr && !node.finished && recorded->serial() != 0 &&
           std::binary_search(sorted.begin(), sorted.end(), recorded->serial());
  });
}

interface_t::command_t recording_view_t::wait_watch(where_t& where, std::weak_ptr<void> watched) {
  return where.push(std::make_shared<watch_command_t>(&play_log, played_command_t{queue_name(where), "wait_watch", 0, {}, {}},
                                                      std::move(watched)));
}

interface_t::command_t recording_view_t::release(where_t& where, std::shared_ptr<void> held) {
  // The command keeps the held object until its driver reaches it.
  return push(where, "release", 0, {}, {}, [kept = std::move(held)]() mutable { kept.reset(); });
}

namespace {

std::vector<double> as_numbers(const std::vector<std::int32_t>& values) { return {values.begin(), values.end()}; }

}  // namespace

interface_t::command_t recording_view_t::conditions(where_t& where, std::int32_t serial,
                                                    const std::vector<std::int32_t>& ids,
                                                    const std::vector<std::int32_t>& passive_ids) {
  std::vector<double> numbers = as_numbers(ids);
  // The -1 separates the two lists: ids 3 and 7 with passive id 12 are recorded as 3, 7, -1, 12.
  // It is written even when both lists are empty.
  numbers.push_back(-1.0);
  for (std::int32_t id : passive_ids) numbers.push_back(id);
  return push(where, "conditions", serial, std::move(numbers));
}

interface_t::command_t recording_view_t::discard_objects(where_t& where, std::vector<std::shared_ptr<void>> objects) {
  // The count must be read before the vector is moved into the callback. The command then holds
  // the objects until it plays.
  const double count = static_cast<double>(objects.size());
  return push(where, "discard_objects", 0, {count}, {}, [kept = std::move(objects)]() mutable { kept.clear(); });
}

interface_t::command_t recording_view_t::marker(where_t& where, const std::vector<std::int32_t>& serials) {
  return push(where, "marker", 0, as_numbers(serials));
}

// Stores the first id in the serial field and ten numbers after it: the second id, hp, mp, tp and
// dp of record_a, the same four of record_b, and the floor last.
void recording_view_t::build_cockpit(std::int32_t first, std::int32_t second, const status_record_t& record_a,
                                     const status_record_t& record_b, std::uint16_t floor) {
  play_log.push_back({"cockpit", "build", first,
                      {static_cast<double>(second), record_a.hp, record_a.mp, record_a.tp, record_a.dp, record_b.hp,
                       record_b.mp, record_b.tp, record_b.dp, static_cast<double>(floor)},
                      {}});
}

// caption_hold is set when the caption plays, not when it is pushed, so it refers to the previous
// holder until then.
interface_t::command_t recording_view_t::show_caption(where_t& where, const basic_string_t<char>& text,
                                                      std::shared_ptr<const void> holder, bool wide) {
  return push(where, "show_caption", 0, {wide ? 1.0 : 0.0}, text.to_std_string(),
              [this, holder = std::move(holder)] { caption_hold = holder; });
}

// Both texts share one field, split by a bar: "A" and "B" are recorded as "A|B". This form records
// 1.0 in the place where the other overload records its wide flag.
interface_t::command_t recording_view_t::show_caption(where_t& where, const basic_string_t<char>& text,
                                                      const basic_string_t<char>& sub_text,
                                                      std::shared_ptr<const void> holder) {
  return push(where, "show_caption", 0, {1.0}, text.to_std_string() + "|" + sub_text.to_std_string(),
              [this, holder = std::move(holder)] { caption_hold = holder; });
}

// The token is created when the command plays, so it can't be returned from this call; on_held
// passes it to the caller at that moment.
interface_t::command_t recording_view_t::the_world(where_t& where,
                                                   std::function<void(std::shared_ptr<const void>)> on_held) {
  return push(where, "the_world", 0, {}, {}, [this, on_held = std::move(on_held)] {
    const std::shared_ptr<const void> holder = std::make_shared<const int>(0);
    time_stop = holder;
    if (on_held) on_held(holder);
  });
}

// Mode 0 is recorded and kept as 2; other modes pass unchanged.
void recording_view_t::show_radar(std::int32_t mode) {
  const std::int32_t shown = mode == 0 ? 2 : mode;
  play_log.push_back({"cockpit", "show_radar", 0, {static_cast<double>(shown)}, {}});
  radar_display_mode = shown;
}

// One token for every squeeze while any lives; the first narrows the running log.
std::shared_ptr<const void> recording_view_t::squeeze_log() {
  // The view holds the token weakly, so the callers decide how long it lives. Once the last of
  // them lets go, the next call makes a new token and logs again.
  if (std::shared_ptr<const void> token = squeeze.lock()) return token;
  play_log.push_back({"cockpit", "squeeze_log", 0, {1060.0, 1084.0}, {}});
  std::shared_ptr<const void> token = std::make_shared<const int>(0);
  squeeze = token;
  return token;
}

// The view keeps its own reference in open_boxes, so the box stays alive after the caller drops
// the returned handle.
std::shared_ptr<void> recording_view_t::notice_box(const std::string& text, std::int32_t options) {
  play_log.push_back({"cockpit", "notice_box", 0, {static_cast<double>(options)}, text});
  open_boxes.push_back(std::make_shared<int>(0));
  return open_boxes.back();
}

// Unlike the boxes, the arrow isn't kept by the view: the returned handle is its only owner.
std::shared_ptr<void> recording_view_t::make_arrow(const battle::world_point_t& start,
                                                   const battle::world_point_t& end, float value) {
  play_log.push_back({"cockpit", "arrow", 0, {start.x, start.y, start.z, end.x, end.y, end.z, value}, {}});
  return std::make_shared<int>(0);
}

std::shared_ptr<void> recording_view_t::manual_popup() {
  play_log.push_back({"cockpit", "manual", 0, {}, {}});
  open_boxes.push_back(std::make_shared<int>(0));
  return open_boxes.back();
}

// The caller gets a weak handle, which expires once the entry leaves open_boxes and no one else
// holds it.
std::weak_ptr<void> recording_view_t::open_log_history(std::int32_t initial, std::function<void()>) {
  play_log.push_back({"cockpit", "log_history", 0, {static_cast<double>(initial)}, {}});
  open_boxes.push_back(std::make_shared<int>(0));
  return open_boxes.back();
}

// Writes only log lines that have played, in playing order; cancelled ones never entered play_log.
// The first number is the joined key, so key 5 with text "abc" gives "5: abc" and a line end.
void recording_view_t::write_log_history(std::ostream& stream) {
  for (const played_command_t& command : play_log) {
    if (command.operation != "log" || command.numbers.empty()) continue;
    stream << static_cast<std::uint64_t>(command.numbers.front()) << ": " << command.text << "\r\n";
  }
}

}  // namespace velkor::Interface

namespace velkor::Interface {
namespace {

// A flag becomes 1 or 0 and a number stays as it is, so false and 0.0 look the same in the log.
double fade_number(const fade_spec_t& spec) {
  if (const bool* flag = std::get_if<bool>(&spec)) return *flag ? 1.0 : 0.0;
  return std::get<double>(spec);
}

}  // namespace

// A null init is recorded as serial 0, and the actor is created under that serial.
interface_t::command_t recording_view_t::add_actor(where_t& where, std::shared_ptr<actor_init_t> init) {
  const std::int32_t serial = init ? static_cast<std::int32_t>(init->unit) : 0;
  return add_actor(where, serial);
}

// Each cue adds three numbers and the number of follow-ups comes last, so two cues with one
// follow-up give seven numbers ending in 1. Null cues leave only that last count.
interface_t::command_t recording_view_t::se_speak(where_t& where, std::shared_ptr<std::vector<sound::voice_t>> cues,
                                                  follow_ups_t follow_ups) {
  std::vector<double> numbers;
  if (cues) {
    for (const sound::voice_t& cue : *cues) {
      numbers.insert(numbers.end(), {double(cue.line), double(cue.sub), double(cue.group)});
    }
  }
  numbers.push_back(static_cast<double>(follow_ups.size()));
  return push(where, "se_speak", 0, std::move(numbers));
}

interface_t::command_t recording_view_t::attach(where_t& where, std::int32_t serial,
                                                std::shared_ptr<const void> object) {
  // Noted before the callback takes the object: argument order is not fixed.
  const double present = object ? 1.0 : 0.0;
  // The object is attached when the command plays, so an add_actor queued ahead of it has already
  // taken effect. A null object is recorded as 0 and attaches nothing.
  return push(where, "attach", serial, {present}, {}, [this, serial, object = std::move(object)] {
    if (object) attach(serial, std::const_pointer_cast<void>(object));
  });
}

// Whether the owner is alive is noted at the time of the call; an owner that expires before the
// command plays is still recorded as 1.
interface_t::command_t recording_view_t::show(where_t& where, std::int32_t serial, std::weak_ptr<const void> owner,
                                              fade_spec_t fade, fade_spec_t release, std::int32_t order) {
  return push(where, "show", serial,
              {owner.expired() ? 0.0 : 1.0, fade_number(fade), fade_number(release), static_cast<double>(order)});
}

interface_t::command_t recording_view_t::hide(where_t& where, std::int32_t serial, std::weak_ptr<const void> owner,
                                              fade_spec_t fade, fade_spec_t release, std::int32_t order,
                                              double target) {
  return push(where, "hide", serial,
              {owner.expired() ? 0.0 : 1.0, fade_number(fade), fade_number(release), static_cast<double>(order),
               target});
}

// The lock is needed only to remove const from the pointer. The temporary strong reference ends
// with this statement, so the wait doesn't keep the watched object alive.
interface_t::command_t recording_view_t::unit_wait(where_t& where, std::int32_t serial,
                                                   std::weak_ptr<const void> watched) {
  return where.push(std::make_shared<watch_command_t>(
      &play_log, played_command_t{queue_name(where), "unit_wait", serial, {}, {}},
      std::weak_ptr<void>(std::const_pointer_cast<void>(watched.lock()))));
}

}  // namespace velkor::Interface
