/*
 * Owns the backlog view's life and keeps its slots in step with the log. OpenBacklog puts a new
 * view into the message window, fills it, and hides the menus, message layers and name plate,
 * noting in the view what to bring back; CloseBacklog restores them and starts the fade-out, but
 * leaves the view object in place. In between, scrolling changes the top index, after which both
 * UpdateBacklogScroll and FillBacklogSlots must run. These functions find the view through
 * BacklogView, so it has to be installed in the window before they are called.
 */
#include "script/backlog/backlog_window.h"

#include <algorithm>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/input/input_application.h"
#include "device/sprite/sprite.h"
#include "menu2/callback_menu.h"
#include "platform/clock/clock.h"
#include "script/backlog/backlog_host.h"
#include "script/message/layer_fonts.h"
#include "script/message/message_layers.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "script/voice/voice_player.h"

CBacklogView::CBacklogView() = default;
CBacklogView::~CBacklogView() = default;

const CMessageEntry* CBacklogView::SlotEntry(int slot) const {
  return slot >= 0 && slot < kViewSlots ? slots[static_cast<size_t>(slot)] : nullptr;
}

// The highlight is marked dirty only on a real change, so selecting the same slot again costs
// nothing.
void CBacklogView::SelectSlot(int slot) {
  if (slot == selected) return;
  selected = slot;
  hilight_dirty = true;
}

CBacklogView* BacklogView() { return dynamic_cast<CBacklogView*>(GetMessageWindow().backlog.get()); }

// Both pitches are cut to whole pixels, the second worked out from the already cut first: a
// character height of 24 gives 26 and then 37. A message area 400 high gives slots of 100.
BacklogMetrics GetBacklogMetrics() {
  const int size = g_MessageArea.char_height;
  const int p = static_cast<int>(1.1 * size);
  const int q = static_cast<int>(1.45 * p);
  return {p, q, (g_MessageArea.bottom - g_MessageArea.top) / 4};
}

double BacklogFadeTime() { return IsSystemFlagSet(kAdvEffectEnableFlag) ? 0.2 : 0.0; }

int BacklogLastTop() {
  const int count = static_cast<int>(GetMessageWindow().log.size());
  // Ten entries give 6, so the last page shows indices 6 to 9.
  return count >= 5 ? count - 4 : 0;
}

// The pointer returned is borrowed from the font cache or the layer, so it should not be kept
// across ClearFontCache.
D3DFont* BacklogEntryFont(const CMessageEntry& entry) {
  auto& cache = FontCache();
  for (auto& [font, time] : cache) {
    if (font && font->shared && IsSameFontDescription(entry.font, font->shared->description)) {
      time = platform::clock::TickCount() / 1000.0;
      return font.get();
    }
  }
  if (std::shared_ptr<D3DFont> font = GetEntryFont(entry.font)) {
    cache.emplace_back(font, platform::clock::TickCount() / 1000.0);
    return font.get();
  }
  return CurrentMessageLayer().layer_font.get();
}

namespace {

int LogCount() { return static_cast<int>(GetMessageWindow().log.size()); }


int FirstFilledSlotAbove(const CBacklogView& view) {
  for (int slot = 0; slot < CBacklogWindow::kViewSlots - 1; ++slot) {
    if (view.slots[static_cast<size_t>(slot)]) return slot;
  }
  // Only the newest slot holds an entry.
  return view.slots[CBacklogWindow::kViewSlots - 1] ? CBacklogWindow::kViewSlots - 1 : 0;
}

// Closes the current menu again and again, each time activating the last listed menu that has
// items and none of the blocking flags. A current menu that is already closed ends the loop, so no
// menu is noted twice.
void HideCurrentMenus(CBacklogView& view) {
  while (CMenu* menu = CMenu::Current()) {
    if ((menu->flags & CMenu::kClosed) != 0) break;
    menu->flags |= CMenu::kClosed;
    view.hidden_menus.push_back(menu);
    CMenu* next = nullptr;
    for (auto it = CMenu::List().rbegin(); it != CMenu::List().rend(); ++it) {
      CMenu* other = *it;
      if (other != menu && !other->items.empty() && (other->flags & 0x8006) == 0) {
        next = other;
        break;
      }
    }
    CMenu::Activate(next);
  }
}

void ReopenHiddenMenus(CBacklogView& view) {
  CMenu* last = nullptr;
  for (CMenu* menu : view.hidden_menus) {
    // The view does not own these menus, and one may have gone while the backlog was open, so a
    // pointer is used only if it is still listed.
    if (!CMenu::IsListed(menu)) continue;
    menu->flags &= ~CMenu::kClosed;
    last = menu;
  }
  if (last) CMenu::Activate(last);
  view.hidden_menus.clear();
}

// The caller takes over the reference. Null means there is no device, the area is empty or the
// texture could not be created.
D3DPlane* MakeTextPlane() {
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return nullptr;
  const ScenarioMessageArea& area = g_MessageArea;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return nullptr;
  auto* plane = new D3DPlane();
  plane->SetName("BACK MSG MESSAGE");
  if (FAILED(plane->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                  D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, 0, true))) {
    plane->Release();
    return nullptr;
  }
  plane->position.x = static_cast<float>(area.left);
  plane->position.y = static_cast<float>(area.top);
  plane->flags |= D3DPlane::kMoved;
  return plane;
}

void SwitchModesOff() {
  const bool skip_on = g_SystemFlags[kMsgSkipMode] != 0;
  if (g_SystemFlags[kMsgAutoMode] == 0 && !skip_on) return;
  g_SystemFlags[kMsgAutoMode] = 0;
  g_AutoModeWait.timer_word = 0;
  g_AutoModeWait.pending_marker = -1;
  // Auto mode is switched off in any case, but skip mode survives when this flag is set.
  if (!IsSystemFlagSet(kMsgSkipLowCancelFlag)) {
    g_SystemFlags[kMsgSkipMode] = 0;
    g_ScenarioModes.skip_held = false;
  }
  BacklogHost().refresh_button_enables();
  BacklogHost().update_mode_indicator();
}

}  // namespace

int FillBacklogSlots() {
  CBacklogView* view = BacklogView();
  if (!view) return -1;
  auto& log = GetMessageWindow().log;
  int filled = 0;
  for (size_t slot = 0; slot < view->slots.size(); ++slot) {
    const size_t index = view->top + slot;
    // Slots borrow pointers into the log, so they must be refilled whenever its entries may have
    // moved.
    view->slots[slot] = index < log.size() ? &log[index] : nullptr;
    if (view->slots[slot]) ++filled;
  }
  view->text_valid = nullptr;
  constexpr int kSlots = CBacklogWindow::kViewSlots;
  int last = filled - 1;
  // A short log is pushed to the bottom: two entries move from slots 0 and 1 to slots 2 and 3, and
  // the last filled slot becomes 3. Slot n then no longer shows log index top + n.
  if (filled > 0 && filled < kSlots) {
    std::array<const CMessageEntry*, kSlots> moved{};
    for (int i = 0; i < filled; ++i) moved[static_cast<size_t>(kSlots - filled + i)] = view->slots[static_cast<size_t>(i)];
    view->slots = moved;
    last = kSlots - 1;
  }
  // Called for its effect on the font cache: the fonts of the visible entries are loaded or have
  // their time refreshed.
  for (const CMessageEntry* entry : view->slots) {
    if (entry) BacklogEntryFont(*entry);
  }
  return last;
}

void UpdateBacklogScroll() {
  CBacklogView* view = BacklogView();
  // Four entries or fewer fit without scrolling, so the buttons and the bar keep their initial
  // state. From five on, the range is at least 1.
  if (!view || !view->open || LogCount() < 5) return;
  const int n = LogCount() - 4;
  const int d = std::clamp(static_cast<int>(view->top), 0, n);
  view->up_button.enabled = d > 0;
  view->down_button.enabled = d < n;
  view->scroll_bar.Set(d, n);
}

bool ScrollBacklogTo(int index) {
  CBacklogView* view = BacklogView();
  if (!view) return false;
  // Any index is accepted. The result is false when the clamped index is already the top, which
  // StepRows uses to detect an end.
  index = std::clamp(index, 0, BacklogLastTop());
  if (static_cast<size_t>(index) == view->top) return false;
  view->top = static_cast<size_t>(index);
  UpdateBacklogScroll();
  FillBacklogSlots();
  return true;
}

void OpenBacklog(bool at_oldest) {
  CMessageWindow& window = GetMessageWindow();
  if (CBacklogView* existing = BacklogView()) {
    if (existing->open) return;
  }
  // Reaching this point with a view means it was closed and is still fading out; it is dropped at
  // once rather than reused.
  window.backlog.reset();
  SwitchModesOff();
  const backlog_host_links_t& host = BacklogHost();
  host.clear_choice_hover();
  // Must come before the slots are filled, because filling puts the entries' fonts into the cache.
  ClearFontCache();
  auto created = std::make_unique<CBacklogView>();
  CBacklogView* view = created.get();
  window.backlog = std::move(created);
  view->fade = BacklogFadeTime();
  view->text_plane.reset(MakeTextPlane());
  if (at_oldest) {
    view->top = 0;
    FillBacklogSlots();
    view->selected = FirstFilledSlotAbove(*view);
  } else {
    view->top = static_cast<size_t>(BacklogLastTop());
    view->selected = FillBacklogSlots();
  }
  host.start_input_guard(0.2);
  HideCurrentMenus(*view);
  UpdateBacklogScroll();
  for (int layer = 0; layer < 2; ++layer) {
    // Only layers in state 2 are noted and changed, so closing leaves the others unmarked.
    if (host.layer_state(layer) == 2) {
      view->restore[static_cast<size_t>(layer)] = true;
      host.set_layer_state(layer, 1);
    }
  }
  view->restore[2] = host.name_plate();
  host.set_name_plate(false);
  if (host.voice_skip() && !PlayingVoices().empty()) StopAllVoices();
}

void CloseBacklog() {
  CBacklogView* view = BacklogView();
  if (!view || !view->open) return;
  const backlog_host_links_t& host = BacklogHost();
  // Cleared first, so a repeated close returns early and cannot restore the layers or menus twice.
  view->open = false;
  for (int layer = 0; layer < 2; ++layer) {
    if (!view->restore[static_cast<size_t>(layer)]) continue;
    for (int other = 0; other < 2; ++other) {
      // With only layer 0 noted and both layers in state 1, unlinked layers are both set to 0 and
      // layer 0 is then set to 2; linked layers are both set to 2.
      if (host.layer_state(other) == 1) host.set_layer_state(other, host.linked_layers() ? 2 : 0);
    }
    host.set_layer_state(layer, 2);
    host.set_bar_hide_timer(BacklogFadeTime());
  }
  host.set_name_plate(view->restore[2]);
  host.start_input_guard(0.2);
  ReopenHiddenMenus(*view);
  view->fade = BacklogFadeTime();
  ClearFontCache();
  if (host.pointer_in_use()) host.refresh_window_hover();
  if (DIApplication::Instance()) DIApplication::SyncKeyState(false);
}
