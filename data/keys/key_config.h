#pragma once
// The player's keyboard and pad bindings of the game's commands, kept in a file of their own
// (save910.dat). Commands come in two groups: primary (1-6) and secondary (6-14 and the number
// slots 100-109); command 6 has a record in each, always bound alike. A key may serve one
// primary and one secondary command at once: the two records then share an overlap entry, and
// the key fires on its release, unless a hold query took it first. The direction commands
// 50-57 are bare key bytes beside the records.
//
// Records, in the order every walk visits them: group one (commands 1-6), group two (6-14),
// the number slots (100-109).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device/input/input_binding_stack.h"
#include "device/input/input_bindings.h"
#include "vlib/text/basic_string.h"
#include "vlib/text/wide_string.h"

namespace velkor::data {

// RWIN, RSHIFT, RCONTROL and RMENU folded to LWIN, LSHIFT, LCONTROL and LMENU.
std::uint8_t canonical_vk(unsigned key);

class KEYCFG {
 public:
  // Which devices a binding test may look at.
  struct device_mask_t {
    bool keyboard = false;
    bool pad = false;
    // {allowed, allowed and no pad trigger held}: a held trigger turns the pad's bindings off.
    static device_mask_t make(bool allowed);
  };

  struct test_result_t {
    bool fired = false;
    bool shared = false;  // the key is shared with another command
  };

  // Overlap entry states.
  static constexpr std::int16_t kIdle = 0;
  static constexpr std::int16_t kArmed = 1;       // went down while its binding was tested
  static constexpr std::int16_t kSuppressed = 2;  // held for another purpose: its release fires nothing

  // One binding: the key (folded by canonical_vk) and the pad button + 1 of the base, then two
  // bytes that are always 0 and travel with the record in the file; the first four bytes form
  // the record's binding value. The skip binding stack takes a record as its KeyPadBinding.
  struct overlapable_t : KeyPadBinding {
    struct overlap_t {
      std::int16_t code = 0;  // the shared key, or the shared pad byte
      std::int16_t state = kIdle;
    };
    using overlap_list_t = std::vector<std::shared_ptr<overlap_t>>;

    std::array<std::uint8_t, 2> reserved{};
    overlap_list_t keyboard_overlaps;
    overlap_list_t pad_overlaps;

    std::uint32_t value() const;
    void set_value(std::uint32_t value);
    // The key (kind 1) or the pad byte read unsigned (kind 2); -1 for any other kind.
    int code(int kind) const;
    // The overlap list of kind 1 or 2, else null.
    overlap_list_t* overlaps(int kind);
    const overlap_list_t* overlaps(int kind) const;

    // Kind 1 keyboard, 2 pad; kind -1 means both where it is allowed.
    test_result_t test(int kind, bool enabled) const;
    void update(int kind, bool enabled, bool fired);
    test_result_t trigger(device_mask_t mask, bool force);
    bool pressed(device_mask_t mask);
    bool held(device_mask_t mask, bool force);
    bool held(int kind, device_mask_t mask, bool force);
    void suppress_held(int kind, bool skip);
    void refresh_suppression(int kind, device_mask_t mask);
    void refresh_suppression(device_mask_t mask);
    void set_states(int kind, std::int16_t state);

   private:
    // The state change of a test that did not fire: held keys arm, others fall idle.
    void arm_held(int kind, bool allowed);
  };

  using overlap_t = overlapable_t::overlap_t;
  using overlap_list_t = overlapable_t::overlap_list_t;
  // (id, sub-key) -> binding value, as the file stores them.
  using stored_codes_t = std::map<std::pair<std::int32_t, std::uint32_t>, std::int32_t>;

  struct key_check_t {
    int verdict = 0;  // -1 forbidden, 0 refused, 1 accepted
    std::vector<int> ids;  // with 1: the commands that use the key now
  };

  // The process's configuration, loaded from its file on first use.
  static KEYCFG& instance();

  // Every byte 0, every list empty.
  KEYCFG() = default;
  KEYCFG(KEYCFG&&) = default;
  KEYCFG& operator=(KEYCFG&&) = default;
  // Copies would share overlap entries with their original.
  KEYCFG(const KEYCFG&) = delete;
  KEYCFG& operator=(const KEYCFG&) = delete;

  void set_defaults();
  void assign(KEYCFG&& other);
  // Replaces this configuration by the file's, or by the defaults when the file is missing or
  // malformed (true when the file was used). The file is never rewritten here.
  bool load();
  // The same over the bytes of a key file.
  bool load_bytes(const std::uint8_t* data, std::size_t size);
  // Whether the file was written.
  bool save() const;
  // Empty when the path service gives none.
  static wstring_t file_path();

  // Must run after any change of bindings before the next test of a shared key.
  void rebuild_overlaps();
  // Kind 1 keys, 2 pad bytes: appends the commands of the group(s) that `command` may not share
  // `value` with, then sorts, removes duplicates and `command` itself; true when `out` is empty.
  bool find_conflicts(std::vector<int>& out, int kind, int command, int value) const;
  key_check_t check_key(int command, unsigned key) const;
  // The names of the command's bindings of one kind, "%s / %s" joined, each name once; the
  // predicate is asked (with 0) for every record of the command.
  basic_string_t<char> key_text(int kind, int command, const std::function<bool(int)>& predicate) const;
  // Bind a key (0 none) or a pad button (-1 none) to every record and direction of `command`;
  // false when nothing carries it. The key setter also re-folds every record's key.
  bool set_key(int command, unsigned key);
  bool set_pad(int command, int button);

  // At the start of a command wait: keys held now are ignored until released, the others idle;
  // the pad's only while the mask allows it.
  void rearm(device_mask_t mask);
  static void rearm_binding(overlapable_t& binding, device_mask_t mask);

  // The record of a command in group one (1-6) or in group two and the number slots (6-14,
  // 100-109); null for other numbers.
  overlapable_t* primary(int command);
  const overlapable_t* primary(int command) const;
  overlapable_t* secondary(int command);
  const overlapable_t* secondary(int command) const;
  // The key of direction command 50-57 (0 for other numbers), and the two four-key halves.
  std::uint8_t direction_key(int command) const;
  std::array<input_info::direction_keys_t, 2>& direction_sets() { return directions_; }
  const std::array<input_info::direction_keys_t, 2>& direction_sets() const { return directions_; }

  // Walks in record order: the visitor (number, binding) answers true to stop the walk, which
  // then answers true.
  template <class Visitor>
  bool walk_group_one(Visitor&& visit) { return walk_group_one_of(*this, visit); }
  template <class Visitor>
  bool walk_group_one(Visitor&& visit) const { return walk_group_one_of(*this, visit); }
  template <class Visitor>
  bool walk_group_two(Visitor&& visit) { return walk_group_two_of(*this, visit); }
  template <class Visitor>
  bool walk_group_two(Visitor&& visit) const { return walk_group_two_of(*this, visit); }

  // A request for the text of one command's bindings, filled binding by binding.
  struct text_request_t {
    int kind = 0;
    int command = 0;
    const std::function<bool(int)>* predicate = nullptr;
    std::set<std::string> taken;
    basic_string_t<char> text;
    // Takes the binding's name when it is the command's, the predicate accepts it and the name
    // is new; true when taken.
    bool offer(int number, const overlapable_t& binding);
  };
  bool walk_shortcut_texts(text_request_t& request) const;
  // The numbers of group two, then of the number slots, whose code of `kind` equals `code`.
  void collect_shortcuts_using(int kind, int code, std::vector<int>& out) const;
  // One new shared entry for each number slot other than `source` with the same code.
  void link_shortcut_overlaps(int source, int kind, int code, overlap_list_t& source_list);
  // Empties the lists of group two and of the number slots.
  void clear_overlaps();
  // Group two and the number slots take the value stored under {number, 0}, when there is one.
  void apply_stored_codes(const stored_codes_t& codes);

  // A binding of the key (folded) and pad button + 1; -1 is no button.
  static overlapable_t make_binding(unsigned key, int pad_button);
  // Two bindings of the codes as given (key, pad byte), unfolded.
  static std::array<overlapable_t, 2> make_binding_pair(KeyPadBinding first, KeyPadBinding second);

 private:
  overlapable_t& group_one_at(int index);
  const overlapable_t& group_one_at(int index) const;
  overlapable_t& group_two_at(int index);
  const overlapable_t& group_two_at(int index) const;

  template <class Self, class Visitor>
  static bool walk_group_one_of(Self& self, Visitor& visit) {
    for (int index = 0; index < 6; ++index) {
      if (visit(1 + index, self.group_one_at(index))) return true;
    }
    return false;
  }
  template <class Self, class Visitor>
  static bool walk_group_two_of(Self& self, Visitor& visit) {
    for (int index = 0; index < 9; ++index) {
      if (visit(6 + index, self.group_two_at(index))) return true;
    }
    return false;
  }
  // Every record in record order.
  template <class Visitor>
  void for_each_record(Visitor visit) {
    auto each = [&visit](int number, overlapable_t& binding) {
      visit(number, binding);
      return false;
    };
    walk_group_one(each);
    walk_group_two(each);
    for (int index = 0; index < 10; ++index) visit(100 + index, shortcuts_[static_cast<std::size_t>(index)]);
  }

  std::array<overlapable_t, 2> primary_head_;                   // commands 1, 2
  std::array<input_info::direction_keys_t, 2> directions_{};    // commands 50-53, 54-57
  std::array<overlapable_t, 4> primary_tail_;                   // 3, 4, 5, 6
  std::array<overlapable_t, 2> secondary_head_;                 // 6, 7
  std::array<std::array<overlapable_t, 2>, 2> secondary_pairs_;  // 8, 9 and 10, 11
  std::array<overlapable_t, 3> secondary_tail_;                 // 12, 13, 14
  std::array<overlapable_t, 10> shortcuts_;                     // 100-109
};

}  // namespace velkor::data
