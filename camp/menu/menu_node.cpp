/*
 * Ties a list menu widget to a node of the menu tree. open_menu creates the widget, points its
 * callbacks at the node and attaches it to the core; input then comes back through frame_input,
 * filter_input, decide and cancel. apply_result turns a menu result into a rebuild or into closing
 * nodes along the path. The cursor member carries scroll and row from one widget to the next, and
 * focus_stack keeps the order of focus. Closing code first takes a shared reference to the node,
 * so that it outlives its own suicide.
 */
#include "camp/menu/menu_node.h"

#include <vector>

#include "camp/menu/command_menu.h"
#include "camp/system/camp_system.h"
#include "camp/system/camp_sound.h"
#include "vlib/math/rounding.h"

namespace velkor::camp {

// The entries are weak and may be dead; bring_to_focus and reannounce_focused drop such entries as
// they meet them.
std::list<std::weak_ptr<node_t>> focus_stack;

namespace {

constexpr int32_t kMenuDrawOrder = 0x7fffff81;
constexpr float kChildGap = -7.0f;
constexpr int32_t kChildTop = 133;
constexpr int kDefaultMenuKind = 25;
constexpr int kValueColumnOption = 1;
constexpr int kGivenX = 1;
constexpr int kGivenY = 2;

// Callbacks get the state as const, but the flag must be cleared in the caller's own object, not
// in a copy.
void consume(const inputter::state_t& state) { const_cast<inputter::state_t&>(state).fresh = false; }

float coordinate(int32_t value) {
  return value == menu_point_t::kUnset ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(value);
}

// A remembered row as a row of the menu: none is the cursor's row, a negative one counts from the
// end.
int resolve_row(widget::menu::menu_t& menu, int32_t row) {
  // kNoRow is itself a negative number, so this test must come before the one below.
  if (row == cursor_memory_t::kNoRow) return menu.grid->GetCursor().index;
  // With 10 items, −1 gives row 9. Nothing is clamped: −1 on an empty menu stays −1.
  if (row < 0) return menu.item_count() + row;
  return row;
}

menu_node_t* as_menu_node(const std::shared_ptr<node_t>& node) { return dynamic_cast<menu_node_t*>(node.get()); }

bool is_command_menu(const std::shared_ptr<node_t>& node) {
  return dynamic_cast<command_menu_t*>(node.get()) != nullptr;
}

// The node must not be null, since whatever is not a menu node is dereferenced at once.
void close_node(const std::shared_ptr<node_t>& node) {
  if (menu_node_t* menu = as_menu_node(node)) {
    menu->close();
  } else {
    node->suicide();
  }
}

}  // namespace

menu_node_t::menu_node_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path)
    : node_t(std::move(self), system, parent_path) {}

menu_node_t::~menu_node_t() {
  release_held();
  menu_.reset();
}

// Hands the description handles to the core's deferred list instead of destroying them in the
// middle of a callback. Without a core they are dropped here.
void menu_node_t::release_held() {
  if (held.empty()) return;
  if (core != nullptr) {
    for (std::shared_ptr<void>& handle : held) core->deferred.push_back(std::move(handle));
  }
  held.clear();
}

void menu_node_t::attach(bool first) {
  if (menu_ && core != nullptr) {
    core->draws->insert(menu_);
    core->inputs->insert(menu_);
  }
  node_t::attach(first);
}

// Serves the first opening and every rebuild alike: a new widget replaces the old one, takes over
// the remembered cursor and is attached once its rows are there.
menu_node_t::menu_ptr menu_node_t::open_menu(int kind, menu_point_t position, int rows, float width, int option,
                                             int mask, const setup_t& setup) {
  std::shared_ptr<menu_node_t> self = std::static_pointer_cast<menu_node_t>(weak_this.lock());
  // The node outlives its widgets, so the listener is added on the first opening only; a rebuild
  // must not register it again.
  if (first_open) {
    first_open = false;
    if (system != nullptr && self) system->add_switch_listener(std::static_pointer_cast<on_switch_player_t>(self));
  }
  // The memory is moved out before anything else happens, so it serves one rebuild. The focus
  // callback below builds whenever a row is remembered; left in place, the row could start another
  // build during this one.
  cursor_memory_t remembered = cursor;
  cursor = cursor_memory_t{};

  const D3DXVECTOR2 anchor(coordinate(position.x), coordinate(position.y));
  if (width < 0.0f) width = std::numeric_limits<float>::quiet_NaN();
  menu_ = std::make_shared<widget::menu::menu_t>(0, kind, (option & kValueColumnOption) != 0, anchor, width, rows,
                                                 (mask & kGivenX) != 0 ? -1 : 0, (mask & kGivenY) != 0 ? -1 : 0);
  widget::menu::menu_t& menu = *menu_;
  menu.set_order(kMenuDrawOrder, 1.0f);
  menu.set_icon_sheet("battle\\bt_icons16");
  bring_to_focus();

  // The node owns the widget and the widget keeps these callbacks. A shared pointer in them would
  // form a cycle and neither would ever be freed.
  std::weak_ptr<node_t> weak = weak_this;
  auto node_of = [weak]() { return std::static_pointer_cast<menu_node_t>(weak.lock()); };
  menu.grid->on_focus_changed = [node_of](menu2::CMenu2&, bool gained) {
    std::shared_ptr<menu_node_t> node = node_of();
    if (!node) return;
    if (!gained) {
      node->release_held();
      return;
    }
    node->bring_to_focus();
    // A remembered row means that a child was opened from here, so regaining focus rebuilds the
    // list, whose contents the child may have changed.
    if (node->core != nullptr && node->core->running && node->cursor.row != cursor_memory_t::kNoRow) node->build();
  };
  menu.on_frame = [node_of](const inputter::state_t& state) {
    std::shared_ptr<menu_node_t> node = node_of();
    return node && node->frame_input(state);
  };
  // The node sees the key as pressed: the grid's own translation, which makes Left and Right of a
  // one-column list page up and down, comes only when the node leaves the key alone.
  menu.grid->translate_input = [node_of, fallback = menu.grid->translate_input](
                                   menu2::CMenu2& grid, menu2::Input_ID id, bool is_repeat, bool by_pointer,
                                   bool& handled) {
    if (handled) return menu2::INPUT_NONE;
    if (std::shared_ptr<menu_node_t> node = node_of()) {
      const int filtered = node->filter_input(static_cast<int>(id), is_repeat, by_pointer);
      // A non-zero answer from the node wins; 0 goes on to the translation below.
      if (filtered != 0) return static_cast<menu2::Input_ID>(filtered);
    }
    // This translator was copied out of the grid before the lambda took its place, so the call
    // does not come back here.
    return fallback ? fallback(grid, id, is_repeat, by_pointer, handled) : menu2::INPUT_NONE;
  };
  menu.on_decide = [node_of](const inputter::state_t& state, const item_t* item, const any::CAny* payload,
                             bool by_pointer) {
    std::shared_ptr<menu_node_t> node = node_of();
    if (!node) return true;
    if (payload != nullptr) {
      // The local shared pointer keeps the node alive even when decide closes it.
      node->decide(item, *payload, state, by_pointer);
    } else if (node->menu_ && node->menu_->grid->cancel_without_cell != 0) {
      // A decision without a payload counts as a cancel, but only where the grid asks for that.
      node->cancel(state, by_pointer);
    }
    return true;
  };
  menu.on_cancel = [node_of](const inputter::state_t& state, const item_t*, const any::CAny*, bool by_pointer) {
    if (std::shared_ptr<menu_node_t> node = node_of()) node->cancel(state, by_pointer);
    return true;
  };
  widget::menu::menu_t* raw_menu = &menu;
  menu.grid->on_cursor_moved = [node_of, raw_menu](menu2::CMenu2&, const menu2::CMenu2::Cell& cell) {
    if (std::shared_ptr<menu_node_t> node = node_of()) node->on_cursor_moved(*raw_menu, cell.index, cell.line);
  };

  // setup gets the memory by reference and may change it, for example to choose another row,
  // before it is applied below.
  if (setup) setup(menu, remembered);
  // The row is restored only along with a valid scroll offset; a memory with NaN or a negative
  // scroll leaves the new menu's cursor alone.
  if (!std::isnan(remembered.scroll) && remembered.scroll >= 0.0f) {
    menu.pending_scroll = remembered.scroll;
    menu.pending_cursor = remembered.row;
  }
  // Attaching or after_open may replace menu_. This copy keeps the widget, and with it the
  // reference used below, alive until the return.
  menu_ptr kept = menu_;
  attach(!attached);
  attached = true;
  after_open(*this, menu);
  // Comes last, so that the rows and whatever after_open changed are in place when the cursor is
  // announced.
  menu.notify_cursor();
  return kept;
}

menu_node_t::menu_ptr menu_node_t::open_menu_at(int kind, menu_point_t position, int rows, float width, int option,
                                                const setup_t& setup) {
  // The mask follows from the coordinates that are set: x = 300 with y unset gives 1, both set
  // give 3.
  const int mask = (position.x != menu_point_t::kUnset ? kGivenX : 0) | (position.y != menu_point_t::kUnset ? kGivenY : 0);
  return open_menu(kind, position, rows, width, option, mask, setup);
}

menu_node_t::menu_ptr menu_node_t::open_default_menu(const setup_t& setup) {
  return open_menu(kDefaultMenuKind, menu_point_t{}, -1, -1.0f, 0, 0, setup);
}

void menu_node_t::refresh() {
  if (menu_) {
    cursor = capture_cursor();
    if (cursor.row == cursor_memory_t::kNoRow) menu_.reset();
  }
  build();
}

bool menu_node_t::open_child(const inputter::state_t& state,
                             const std::function<std::shared_ptr<menu_node_t>()>& make) {
  // Taken before the child is made, but stored only once it has opened. A failed child thus leaves
  // neither a remembered row, which would cause a rebuild on the next focus, nor a consumed input.
  const cursor_memory_t captured = capture_cursor();
  std::shared_ptr<menu_node_t> child = make ? make() : nullptr;
  if (!child || !child->menu()) return false;
  cursor = captured;
  consume(state);
  return true;
}

cursor_memory_t menu_node_t::capture_cursor() const {
  if (!menu_) return cursor_memory_t{std::numeric_limits<float>::quiet_NaN(), -1, 0, 1};
  cursor_memory_t captured;
  // A scroll or row still pending counts before the widget's present one, so a rebuild soon after
  // an opening keeps the place.
  captured.scroll = std::isnan(menu_->pending_scroll) ? menu_->scroll_offset() : menu_->pending_scroll;
  captured.row = resolve_row(*menu_, menu_->pending_cursor);
  return captured;
}

const menu_node_t::item_t* menu_node_t::current_item() const {
  if (!menu_) return nullptr;
  return menu_->grid->GetItem(menu2::CMenu2::Cell{0, resolve_row(*menu_, menu_->pending_cursor)});
}

void menu_node_t::reannounce_cursor() {
  if (menu_ && menu_->grid->on_cursor_moved) menu_->notify_cursor();
}

void menu_node_t::on_cursor_moved(widget::menu::menu_t& menu, int row, int column) {
  const int last_column = static_cast<int>(menu.grid->LineCount()) - 1;
  // In a list of several columns the cursor is held in the last one: with two, a move to column 0
  // is sent to column 1 and this call describes nothing.
  if (last_column > 0 && column != last_column) {
    menu.grid->SetCursor(last_column, row, false);
    return;
  }
  // The old descriptions go first, because describe fills the same list with the new ones.
  release_held();
  describe(menu_ ? menu_->grid->GetItem(menu2::CMenu2::Cell{0, row}) : nullptr, held);
}

void menu_node_t::cancel(const inputter::state_t& state, bool) {
  play_sound("se002");
  consume(state);
  std::shared_ptr<node_t> keep = weak_this.lock();
  suicide();
}

void menu_node_t::on_suicide(bool) {
  release_held();
  menu_.reset();
}

void menu_node_t::bring_to_focus() {
  if (!focus_stack.empty() && focus_stack.back().lock().get() == this) return;
  // Removes dead entries together with this node's earlier one, so that the push below leaves it
  // in the list once.
  focus_stack.remove_if([this](const std::weak_ptr<node_t>& entry) {
    std::shared_ptr<node_t> node = entry.lock();
    return !node || node.get() == this;
  });
  focus_stack.push_back(weak_this);
}

void reannounce_focused() {
  // Dead entries are popped until a live one turns up; that one stays on the stack.
  while (!focus_stack.empty()) {
    if (std::shared_ptr<node_t> node = focus_stack.back().lock()) {
      node->reannounce_cursor();
      return;
    }
    focus_stack.pop_back();
  }
}

bool menu_node_t::apply_result(int32_t result, const inputter::state_t& state) {
  // Within the range even result_none consumes the input, though it does nothing else. Outside it
  // the input stays fresh and the caller has to deal with the value.
  if (result < result_none || result > result_close_all) return false;
  consume(state);
  std::shared_ptr<node_t> keep = weak_this.lock();
  switch (result) {
    case result_refresh:
      refresh();
      break;
    case result_close:
      close();
      break;
    case result_close_and_parent:
      // The nearest live entry of the path is still this node: it closes once.
      close();
      if (std::shared_ptr<node_t> nearest = nearest_alive()) close_node(nearest);
      break;
    case result_close_to_first_level:
      close_to_first_level();
      break;
    case result_close_to_command_menu:
      close_to_command_menu();
      break;
    case result_close_all:
      close_all();
      break;
    default:
      break;
  }
  return true;
}

void menu_node_t::close() {
  std::shared_ptr<node_t> keep = weak_this.lock();
  suicide();
}

namespace {

// Closes the node, then the entries of its path from the end, each leaving the path after its
// turn, until `stays` keeps one open (given the entry and the path before it).
template <class Stays>
void close_path_until(menu_node_t& node, Stays stays) {
  // The path walked below is a member of the node, so the node must live until the loop ends.
  std::shared_ptr<node_t> keep = node.weak_from_this().lock();
  node.close();
  node_t::path_t& path = node.path;
  while (!path.empty()) {
    std::shared_ptr<node_t> entry = path.back().lock();
    // Popped before the test, so `stays` sees only what lies before the entry. The entry that
    // stays open leaves the path as well.
    path.pop_back();
    if (!entry) continue;
    if (stays(entry, path)) break;
    close_node(entry);
  }
}

}  // namespace

void menu_node_t::close_to_first_level() {
  // With the path command menu, A, B, C and a call on C, it closes C and B and stops at A, whose
  // predecessor is the command menu.
  close_path_until(*this, [](const std::shared_ptr<node_t>& entry, const path_t& before) {
    return is_command_menu(entry) || (!before.empty() && is_command_menu(before.back().lock()));
  });
}

void menu_node_t::close_to_command_menu() {
  // With the same path A closes too and only the command menu stays. If the path holds none,
  // everything on it is closed.
  close_path_until(*this, [](const std::shared_ptr<node_t>& entry, const path_t&) { return is_command_menu(entry); });
}

void menu_node_t::close_all() {
  // The entries closed below run close_all themselves and may reach this node again through their
  // own paths; the depth makes that second call return.
  if (closing_depth != 0) return;
  std::shared_ptr<node_t> keep = weak_this.lock();
  ++closing_depth;
  close();
  // Strong references are gathered from the nearest entry outwards before the first one closes, so
  // closing one cannot destroy another still waiting in the list.
  std::vector<std::shared_ptr<node_t>> live;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (std::shared_ptr<node_t> entry = it->lock()) live.push_back(std::move(entry));
  }
  for (const std::shared_ptr<node_t>& entry : live) {
    if (menu_node_t* menu = as_menu_node(entry)) {
      menu->close_all();
    } else {
      entry->suicide();
    }
  }
  --closing_depth;
}

namespace {

// The menu of the nearest path entry, from the end, that is a menu node with a menu widget.
widget::menu::menu_t* nearest_menu(const node_t::path_t& path) {
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    std::shared_ptr<node_t> entry = it->lock();
    if (menu_node_t* node = as_menu_node(entry); node != nullptr && node->menu()) return node->menu().get();
  }
  return nullptr;
}

int32_t round_to_pixel(float value) { return static_cast<int32_t>(round_half_even(value)); }

}  // namespace

menu_point_t menu_node_t::child_position() {
  widget::menu::menu_t* menu = nearest_menu(path);
  if (menu == nullptr) return {};
  const float left = menu->grid->position[0];
  // A menu at x 100 with width 200 gives 100 + 200 − 7 = 293. offset_x is virtual, so a subclass
  // can place its children differently. Without a menu on the path both coordinates stay unset.
  return menu_point_t{round_to_pixel(offset_x(left, menu->grid->size[0], kChildGap)), kChildTop};
}

menu_point_t menu_node_t::row_position(float dx, int row) {
  widget::menu::menu_t* menu = nearest_menu(path);
  if (menu == nullptr) return {};
  const menu2::CMenu2& grid = *menu->grid;
  const float top = grid.position[1];
  const float row_height = grid.cell_size[1];
  // The horizontal place skips offset_x, so a subclass's override has no effect here: x 100, width
  // 200 and dx 5 give 298.
  return menu_point_t{round_to_pixel(grid.position[0] + grid.size[0] + kChildGap + dx),
                      round_to_pixel(top + row_height * static_cast<float>(row + grid.first_visible.index))};
}

}  // namespace velkor::camp
