/*
 * Keeps the list of live widgets in front-to-back order and tells them when they become active or
 * gain focus. Widgets carry a group number: higher groups sort first, the front widget has the
 * focus, and its whole group is active. Operations that reorder the list move entries or change
 * groups, then mark the list; Sort later restores group order and sends the notifications. The
 * same manager runs the one delayed tool-tip, which a change of the list's version dismisses, and
 * decides who controls the mouse cursor. List work is guarded by a recursive lock, so methods can
 * call each other while holding it.
 */
#include "menu2/widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

#include "device/text/balloon.h"
#include "menu2/callback_menu_links.h"
#include "menu2/menu2_item.h"
#include "menu2/menu_object_serial.h"

namespace menu2 {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::mutex& LongCancelLock() {
  static std::mutex lock;
  return lock;
}
std::weak_ptr<CWidget::CLongCancel>& SharedLongCancel() {
  static std::weak_ptr<CWidget::CLongCancel> shared;
  return shared;
}

uint32_t g_balloon_serial = 0;
int g_cursor_type = 1;

void SelectCursor(int type) {
  g_cursor_type = type;
  RequestCursorType(type);
}

}  // namespace

void CBalloonDeleter::operator()(CBalloon* balloon) const { delete balloon; }

int CurrentWidgetCursorType() { return g_cursor_type; }

void CWidget::GroupSortFunc::operator()(std::deque<std::pair<CWidget*, unsigned>>& entries) const {
  // The sort must be stable: widgets of one group keep their relative order, so an entry moved to
  // the head stays first in its group.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.first->group > b.first->group;
  });
}

// A new widget joins the current top group, read only after pending changes are applied.
CWidget::CWidget(const float pos[2]) {
  serial = static_cast<uint32_t>(TakeMenuObjectSerial());
  position[0] = pos[0];
  position[1] = pos[1];
  CWidgets& widgets = CWidgets::GetInstance();
  Lock lock(WidgetsLock());
  widgets.ApplyPending();
  group = widgets.top_group;
  widgets.Insert(this);
  widgets.hover_countdown = 2;
}

CWidget::~CWidget() {
  {
    CWidgets& widgets = CWidgets::GetInstance();
    Lock lock(WidgetsLock());
    widgets.Erase(this);
    // Without this, the next focus change could compare against or notify a destroyed widget.
    if (widgets.focused == this) widgets.focused = nullptr;
  }
  ReleaseMenuObjectSerial();
}

bool CWidget::IsFront() const {
  CWidgets& widgets = CWidgets::GetInstance();
  Lock lock(WidgetsLock());
  widgets.ApplyPending();
  return !widgets.entries.empty() && widgets.entries.front().first == this;
}

bool CWidget::IsGroupFront() const { return CWidgets::GetInstance().IsGroupFront(this); }

// Enabling promotes the first enabled widget in list order, which need not be this one. Disabling
// leaves the order as it is.
void CWidget::SetEnabled(bool e) {
  if ((enabled != 0) == e) return;
  enabled = e ? 1 : 0;
  if (e) CWidgets::GetInstance().PromoteFirstEnabled();
}

bool CWidget::BringToFront() {
  if (!enabled) return false;
  CWidgets::GetInstance().BringToFront(this);
  return true;
}

// Holders share one object through a weak pointer: the first to acquire creates it, and it
// disappears when the last lets go. A later acquire then starts again with state 0 and no
// deadline.
void CWidget::AcquireLongCancel(std::shared_ptr<CLongCancel>& holder, bool acquire) {
  if (!acquire) {
    holder.reset();
    return;
  }
  std::lock_guard<std::mutex> lock(LongCancelLock());
  if (holder) return;
  holder = SharedLongCancel().lock();
  if (holder) return;
  holder = std::make_shared<CLongCancel>(CLongCancel{0, std::numeric_limits<double>::infinity()});
  SharedLongCancel() = holder;
}

void CWidget::DisarmLongCancel() {
  std::lock_guard<std::mutex> lock(LongCancelLock());
  if (auto shared = SharedLongCancel().lock()) {
    shared->state = 1;
    shared->deadline = std::numeric_limits<double>::infinity();
  }
}

std::shared_ptr<CWidget::CLongCancel> CWidget::LockLongCancel() { return SharedLongCancel().lock(); }

CWidgets& CWidgets::GetInstance() {
  static CWidgets instance;
  return instance;
}

CWidget* CWidgets::GetFront() {
  Lock lock(WidgetsLock());
  if (entries.empty()) return nullptr;
  ApplyPending();
  return entries.front().first;
}

bool CWidgets::IsGroupFront(const CWidget* w) {
  Lock lock(WidgetsLock());
  ApplyPending();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].first != w) continue;
    // Sorted entries keep a group together, so its front is the entry whose predecessor has
    // another group: for groups 3, 3, 2 these are indices 0 and 2.
    return i == 0 || entries[i - 1].first->group != w->group;
  }
  return false;
}

// May put a lower group ahead of a higher one; the next Sort moves the entry back to the head of
// its own group.
void CWidgets::MoveToHead(size_t index) {
  const entry_t entry = entries[index];
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
  entries.push_front(entry);
}

// Drops the balloon even when nothing moves. The result is false only for a listed, disabled
// widget that is not already in front.
bool CWidgets::BringToFront(CWidget* w) {
  Lock lock(WidgetsLock());
  ResetBalloon();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].first != w) continue;
    if (i == 0) return true;
    if (!w->enabled) return false;
    MoveToHead(i);
    Mark();
    return true;
  }
  return true;
}

void CWidgets::PromoteFirstEnabled() {
  Lock lock(WidgetsLock());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].first->enabled) continue;
    if (i == 0) return;
    MoveToHead(i);
    ResetBalloon();
    Mark();
    return;
  }
}

void CWidgets::RaiseGroup(CWidget* w) {
  Lock lock(WidgetsLock());
  // Saved first, because the loop changes w's own group on the way and the members after it must
  // still match.
  const uint32_t old_group = w->group;
  ++top_group;
  bool listed = false;
  size_t index = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].first == w) {
      listed = true;
      index = i;
    }
    if (entries[i].first->group == old_group) entries[i].first->group = top_group;
  }
  if (listed && w->enabled) MoveToHead(index);
  ResetBalloon();
  Mark();
}

// Only this widget moves to the new top group; the others of its former group stay behind.
void CWidgets::NewGroup(CWidget* w) {
  Lock lock(WidgetsLock());
  ++top_group;
  w->group = top_group;
  ResetBalloon();
  Mark();
}

namespace {

bool IsGridMenu(const CWidget* w) { return dynamic_cast<const CHasChangeMouseCursor*>(w) != nullptr; }

}  // namespace

// Cycles by serial through the enabled grid menus of w's group, whatever their list order. With
// serials 3, 5 and 9, 5 leads to 9 and 9 wraps to 3; with no other candidate w itself is picked.
CWidget* CWidgets::FocusNext(CWidget* w) {
  if (entries.empty()) return nullptr;
  CWidget* pick = nullptr;
  {
    Lock lock(WidgetsLock());
    if (w == nullptr) w = GetFront();
    if (w == nullptr) return nullptr;
    CWidget* lowest = nullptr;
    for (const entry_t& e : entries) {
      CWidget* c = e.first;
      if (c == w || !c->enabled || c->group != w->group || !IsGridMenu(c)) continue;
      if (c->serial > w->serial && (pick == nullptr || c->serial < pick->serial)) pick = c;
      if (lowest == nullptr || c->serial < lowest->serial) lowest = c;
    }
    if (pick == nullptr) pick = lowest != nullptr ? lowest : w;
  }
  BringToFront(pick);
  return pick;
}

// Mirror of FocusNext: with serials 3, 5 and 9, 3 wraps to 9.
CWidget* CWidgets::FocusPrev(CWidget* w) {
  if (entries.empty()) return nullptr;
  CWidget* pick = nullptr;
  {
    Lock lock(WidgetsLock());
    if (w == nullptr) w = GetFront();
    if (w == nullptr) return nullptr;
    CWidget* highest = nullptr;
    for (const entry_t& e : entries) {
      CWidget* c = e.first;
      if (c == w || !c->enabled || c->group != w->group || !IsGridMenu(c)) continue;
      if (c->serial < w->serial && (pick == nullptr || c->serial > pick->serial)) pick = c;
      if (highest == nullptr || c->serial > highest->serial) highest = c;
    }
    if (pick == nullptr) pick = highest != nullptr ? highest : w;
  }
  BringToFront(pick);
  return pick;
}

void CWidgets::Sort() {
  Lock lock(WidgetsLock());
  // Checked first so that an already ordered list does not bump the version, which would dismiss a
  // balloon.
  bool ordered = true;
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i - 1].first->group < entries[i].first->group) {
      ordered = false;
      break;
    }
  }
  if (!ordered) {
    CWidget::GroupSortFunc()(entries);
    BumpVersion();
  }
  // Cleared before the callbacks run, so a request they raise is not lost.
  sort_pending = 0;
  OnOrderChanged();
}

void CWidgets::Refresh() {
  if (sort_pending) {
    Sort();
  } else {
    OnOrderChanged();
  }
}

void CWidgets::OnOrderChanged() {
  if (entries.empty()) {
    focused = nullptr;
    return;
  }
  CWidget* front = entries.front().first;
  // Indexing with a fresh size check tolerates callbacks that change the list, where deque
  // iterators could become invalid.
  for (size_t i = 0; i < entries.size(); ++i) {
    CWidget* w = entries[i].first;
    const uint8_t now_active = w->group == front->group ? 1 : 0;
    if (w->active == now_active) continue;
    w->active = now_active;
    w->OnActiveChanged(now_active != 0);
  }
  if (front != focused) {
    // The old widget loses focus before the new one gains it, and is called only if still listed.
    if (focused != nullptr && Contains(focused)) focused->OnFocusChanged(false);
    focused = front;
    front->OnFocusChanged(true);
  }
}

uint32_t CWidgets::ShowBalloon(const char* text, const float anchor[2], const int options[3]) {
  Lock lock(WidgetsLock());
  ResetBalloon();
  if (!BalloonsEnabled() || text == nullptr || text[0] == '\0') return 0;
  BalloonFactory factory = MakeBalloonFactory(text, options);
  ResetBalloon();
  // Serial 0 is reserved for "no balloon", so the counter skips it on wrap-around.
  if (++g_balloon_serial == 0) g_balloon_serial = 1;
  const int time = BalloonDelayMs();
  auto record = std::make_unique<SPendingBalloon>();
  record->serial = g_balloon_serial;
  record->factory = std::move(factory);
  record->anchor_x = anchor[0];
  record->anchor_y = anchor[1];
  // Milliseconds become seconds, 500 giving 0.5; a negative delay counts as none.
  record->delay = time >= 0 ? time / 1000.0 : 0.0;
  pending_balloon = std::move(record);
  // Pending order changes are applied before the version is noted, so that they do not dismiss the
  // new balloon.
  ApplyPending();
  balloon_version = version;
  return g_balloon_serial;
}

void CWidgets::ResetBalloon() {
  pending_balloon.reset();
  shown_balloon.reset();
}

void CWidgets::AdvanceBalloon(double dt) {
  Lock lock(WidgetsLock());
  if (pending_balloon) {
    pending_balloon->delay -= dt;
    if (pending_balloon->delay <= 0) {
      if (BalloonsEnabled()) {
        shown_balloon = pending_balloon->factory
                            ? pending_balloon->factory(static_cast<long>(pending_balloon->anchor_x + 0.5f),
                                                       static_cast<long>(pending_balloon->anchor_y + 0.5f))
                            : nullptr;
        if (shown_balloon) shown_balloon->flags |= 4;
      } else {
        shown_balloon.reset();
      }
      // Must be read before the pending record is dropped. A balloon that could not be made leaves
      // serial 0.
      shown_serial = shown_balloon ? pending_balloon->serial : 0;
      pending_balloon.reset();
      ApplyPending();
      balloon_version = version;
    }
  }
  if (shown_balloon || pending_balloon) {
    ApplyPending();
    if (version != balloon_version || !BalloonsEnabled()) {
      balloon_version = version;
      ResetBalloon();
      shown_serial = 0;
    }
  }
}

// A callback that returns true has set the cursor itself, and the default type is then skipped. A
// null owner asks the current one again instead of replacing it; an owner without a callback is
// not remembered.
void CWidgets::SetMouseCursorOwner(const std::shared_ptr<CHasChangeMouseCursor>& owner) {
  if (owner) {
    std::shared_ptr<CHasChangeMouseCursor> old = cursor_owner.lock();
    if (old && old != owner && old->cursor_callback) old->cursor_callback(false);
    cursor_owner.reset();
    if (owner->cursor_callback) {
      cursor_owner = owner;
      if (owner->cursor_callback(true)) return;
    }
  } else if (std::shared_ptr<CHasChangeMouseCursor> old = cursor_owner.lock()) {
    if (old->cursor_callback && old->cursor_callback(true)) return;
  }
  SelectCursor(2);
}

void CWidgets::ReleaseMouseCursor() {
  if (std::shared_ptr<CHasChangeMouseCursor> old = cursor_owner.lock()) {
    // Ownership ends before the callback runs, while the local pointer keeps the former owner
    // alive.
    cursor_owner.reset();
    if (old->cursor_callback && old->cursor_callback(false)) return;
  }
  SelectCursor(1);
}

void CWidgets::AdvanceDrawSerial() {
  previous_draw_serial = draw_serial;
  if (++draw_serial == 0) draw_serial = 1;
}

}  // namespace menu2
