#pragma once
// A row of an item-like camp list: it labels itself, fills the count column, says whether it can
// be chosen, shows its descriptions while the cursor rests on it and acts when decided. A menu
// line carries the row in its payload together with the enabled flag of the moment it was made.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>
#include <utility>

#include "vlib/any.h"
#include "vlib/text/basic_string.h"

namespace velkor::inputter {
struct state_t;
}
namespace menu2 {
class CMenu2Item;
}

namespace velkor {
// A text of group 0 of the text database naming a command line.
using text_id = int32_t;
}  // namespace velkor

namespace velkor::camp {

class system_t;
class itemlike_menu_t;

using held_handles_t = std::vector<std::shared_ptr<void>>;

class itemlike_data_t {
 public:
  explicit itemlike_data_t(system_t* system) : system(system) {}
  virtual ~itemlike_data_t() = default;

  virtual std::pair<int32_t, int32_t> key() const = 0;
  virtual string_t label() const = 0;
  virtual string_t count_text() const = 0;
  virtual bool is_enabled() const = 0;
  virtual bool is_heading() const { return false; }
  virtual bool is_identified_item() const { return false; }
  // Whether a slot key may put this row's key into a shortcut slot.
  virtual bool is_shortcut_target() const { return false; }
  virtual uint32_t text_colour(bool enabled) const { return enabled ? 0xffffffffu : 0xff808080u; }
  virtual void describe(held_handles_t& held, int32_t preview_mode) const = 0;
  virtual void describe_for_cursor(held_handles_t& held) const = 0;
  virtual void adjust_preview_mode(int32_t& mode) const { (void)mode; }
  virtual int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                         bool flag) const = 0;
  virtual std::unique_ptr<itemlike_data_t> clone() const = 0;

  system_t* system;

 protected:
  itemlike_data_t(const itemlike_data_t&) = default;
};

using row_payload_t = std::pair<std::shared_ptr<const itemlike_data_t>, bool>;
using command_payload_t = std::pair<velkor::text_id, bool>;

// The boxed value of type T a line's payload holds, or null.
template <class T>
const T* boxed(const any::CAny& payload) {
  if (payload.type() != any::CAny::box_type) return nullptr;
  const auto* body = dynamic_cast<const any::detail::any_body_t<T>*>(&payload.body());
  return body != nullptr ? &body->value : nullptr;
}

}  // namespace velkor::camp
