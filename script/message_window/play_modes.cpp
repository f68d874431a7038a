/*
 * Switches skip and auto mode in the system flags and shows the mode on the enter cursor.
 * RefreshModeIndicator leads to UpdateAutoSkipMode or ShowStandardMode, which play a short begin
 * or end animation whose end callback starts the lasting one. Meanwhile ModeWatcher, run from the
 * sprite's time callback, picks up changes of the auto flag made elsewhere. All of them share the
 * one `cursor`; when it has no sprite, DrawEnterCursor draws a bouncing glyph instead.
 */
#include "script/message_window/play_modes.h"

#include <cmath>
#include <memory>

#include "device/graphics/planes/d3d_plane.h"
#include "device/sprite/sprite.h"
#include "script/message/message_log.h"
#include "script/message/text_runs.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/line_layout.h"
#include "script/message_window/window_planes.h"
#include "script/records/read_record.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "platform/clock/clock.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

struct EnterCursor {
  SpriteHandle sprite;
  // The bit of value 2 is the shown state; it is kept apart from the sprite because the glyph
  // depends on it.
  unsigned flags = 0;
  int shown_mode = 0;        // 1 "AUTO", 0 "SKIP"
  // The auto flag as last acted on, which ModeWatcher compares with the present one.
  int32_t last_auto = 0;
};
EnterCursor cursor;

int32_t AutoMode() { return g_SystemFlags[kMsgAutoMode]; }

void Start(ISprite* sprite, const char* name, uint32_t flags) { sprite->SetAnimation(name, flags, 0.0); }

// Upper-cases the sprite's animation name but not `name`, so callers must pass capitals.
bool Playing(const ISprite* sprite, const char* name) {
  const std::string& now = sprite->animationName;
  if (now.size() != std::char_traits<char>::length(name)) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(now[i])) != static_cast<unsigned char>(name[i])) return false;
  }
  return true;
}

// Runs when a begin animation ends. The loop follows shown_mode, the mode whose opening was
// played, not the flag of the moment. Clearing the callback makes it fire once for each opening.
int LoopStarter(ISprite* sprite, double, void*) {
  Start(sprite, cursor.shown_mode == 1 ? "AUTO" : "SKIP", (sprite->flags & 1) | 0x18);
  sprite->endCallback = nullptr;
  sprite->endUser = nullptr;
  return 1;
}

int StandardStarter(ISprite* sprite, double, void*) {
  Start(sprite, "STANDARD", (sprite->flags & 1) | 0x18);
  sprite->endCallback = nullptr;
  return 1;
}

// Looks at the auto flag alone; ToggleSkip reports its own changes through RefreshModeIndicator.
// Returns 1 while nothing has changed and 0 once it has switched the animation.
int ModeWatcher(ISprite*, double, void*) {
  if (AutoMode() == cursor.last_auto) return 1;
  if (AutoMode() != 0) UpdateAutoSkipMode();
  else ShowStandardMode();
  // Stored here as well, because both calls above can return early without doing it, and the same
  // change would then be seen again on the next run.
  cursor.last_auto = AutoMode();
  return 0;
}

bool VexoExists() {
  // Looked up once and kept for the life of the process, so a file that appears later goes
  // unnoticed.
  static const bool exists = [] {
    FileFindDataA info{};
    return FindFileInfo(GetResourcePathA(5, "vexo"), &info, nullptr);
  }();
  return exists;
}

void PlaceCursorSprite(ISprite& sprite) {
  const MessageWindowRecord& window = CurrentMessageWindow();
  const double scale = g_MessageArea.scale;
  sprite.x = static_cast<float>(window.enter_cursor.x);
  sprite.y = static_cast<float>(window.enter_cursor.y);
  sprite.colour = (sprite.colour & 0x00FFFFFF) | 0xFF000000;
  sprite.scaleX = sprite.scaleY = static_cast<float>(scale);
  sprite.textureFilter = scale == 1.0 ? 1 : 2;
  sprite.ownerDriven = true;
}

}  // namespace

void CloseBacklogView() {
  // An installed hook does the whole job; only without one is the view destroyed directly.
  if (g_ButtonBarHooks.close_backlog) {
    g_ButtonBarHooks.close_backlog();
    return;
  }
  GetMessageWindow().backlog.reset();
}

void ToggleSkip() {
  // Skip turns on only from off, with the menus closed and a page that was read before, unless
  // unseen text may be skipped. In each other case the call turns it off.
  const bool allowed = (ScenarioSettings().msg_skip_unseen() || !g_ReadPageState.page_unread) &&
                       MessageWindowLinks().old_menus_all_closed() && g_SystemFlags[kMsgSkipMode] == 0;
  g_SystemFlags[kMsgSkipMode] = allowed ? 1 : 0;
  g_SystemFlags[kMsgAutoMode] = 0;
  // The mode is the reader's choice, the flag whether it takes effect now: with input disabled, a
  // permitted toggle leaves the mode at 1 and the flag at 0.
  g_SystemFlags[kMsgSkipFlag] =
      allowed && g_SystemFlags[kDisableInput] == 0 && g_SystemFlags[kDisableSkip] == 0 ? 1 : 0;
  RefreshButtonEnables();
  RefreshModeIndicator();
}

void ToggleAuto() {
  const int32_t was = g_SystemFlags[kMsgAutoMode];
  g_SystemFlags[kMsgAutoMode] = was == 0 && MessageWindowLinks().old_menus_all_closed() ? 1 : 0;
  if (was != 0) {
    // Leaving auto mode puts the page back to its saved wait and drops a countdown that auto mode
    // had set, so that the page waits for the reader again.
    g_PageWait.PageWait = g_PageWait.PageWaitSaved;
    if (g_PageWait.AutoWaitSaved != 0) g_PageWait.WaitMs = 0;
  }
  g_SystemFlags[kMsgSkipMode] = 0;
  if (IsBacklogOpen() && g_SystemFlags[kMsgAutoMode] != 0) CloseBacklogView();
  RefreshButtonEnables();
  RefreshModeIndicator();
}

// True also covers the cases without a sprite: cursor off, glyph only, or no "vexo" resource.
// False means that the resource was found but the sprite could not be created.
bool CreateEnterCursor() {
  cursor.flags = 3;
  if (!g_MessagePage.cursor_enabled || g_MessagePage.cursor_glyph_only) return true;
  if (!VexoExists()) return true;
  cursor.sprite.reset(ISprite::Create("vexo", 1));
  if (!cursor.sprite) return false;
  PlaceCursorSprite(*cursor.sprite);
  return true;
}

void AdoptEnterCursorSprite(ISprite* sprite) {
  cursor.sprite.reset(sprite);
  cursor.flags = 3;
  if (sprite) PlaceCursorSprite(*sprite);
}

void ReleaseEnterCursor() {
  // Zero flags hide the glyph too, not just the sprite.
  cursor.flags = 0;
  cursor.sprite.reset();
}

ISprite* EnterCursorSprite() { return cursor.sprite.get(); }
unsigned EnterCursorFlags() { return cursor.flags; }

// Sets the state in the flags word and in the sprite together, so the cursor obeys whether or not
// a sprite exists.
void SetEnterCursorVisible(bool shown) {
  if (shown) {
    cursor.flags |= 2;
    if (cursor.sprite) cursor.sprite->flags |= ISprite::kShown;
  } else {
    if (cursor.sprite) cursor.sprite->flags &= ~ISprite::kShown;
    cursor.flags &= ~2u;
  }
}

void DrawEnterCursor() {
  const MessagePageState& page = g_MessagePage;
  // The sprite follows the page settings at each draw: it is created when first needed and dropped
  // when the cursor is off or reduced to the glyph.
  if (page.cursor_enabled && !page.cursor_glyph_only) {
    if (!cursor.sprite) CreateEnterCursor();
  } else {
    cursor.sprite.reset();
  }
  if (!page.cursor_enabled) return;
  const MessageWindowRecord& window = CurrentMessageWindow();
  int x = window.enter_cursor.x;
  int y = window.enter_cursor.y;
  const int size = g_MessageArea.char_height;
  // While skip is held the cursor stays at the window's fixed place instead of following the text.
  if (page.cursor_follow_text && !IsSkipHeld()) {
    int ex = 0, ey = 0;
    GetWaitMarkerPos(&ex, &ey);
    if (window.word) {
      x = ex + static_cast<int>(window.word->position.x);
      y = ey + static_cast<int>(window.word->position.y);
    } else {
      x = ex + g_MessageArea.left;
      y = ey + g_MessageArea.top;
    }
    // The product is negative, so this moves the sprite down: size 24 gives -26, then -9, and y
    // grows by 9.
    if (cursor.sprite) y -= static_cast<int>(static_cast<int>(size * -1.1) * 0.35);
  }
  // Makes room for a face on the right: at size 24 the cursor moves 3 * 26 = 78 pixels to the
  // left.
  if (window.face_plane && window.face_right) x -= 3 * static_cast<int>(size * 1.1);
  if (cursor.sprite) {
    cursor.sprite->x = static_cast<float>(x);
    cursor.sprite->y = static_cast<float>(y);
    cursor.sprite->colour |= 0xFF000000;
    // With a sprite only its position and opacity are updated; the glyph below is for the case
    // without one.
    return;
  }
  if ((cursor.flags & 2) == 0) return;
  const uint32_t t = static_cast<uint32_t>(platform::clock::TickCount());
  const int h = static_cast<int>(size * -1.1);
  // Runs between -4 and 0 at scale 1, and as it is subtracted the glyph dips by up to 4 pixels.
  // The absolute sine repeats after about 1046 ticks (pi * 333).
  const int b = static_cast<int>(std::fabs(std::sin(t / 333.0)) * g_MessageArea.scale * -4.0);
  DrawTextRun(x + h / 2, y + h - b, MessageWindowFont(CurrentMessageWindowIndex()), 0xFFFFFFFF, nullptr, "▼");
}

void RefreshModeIndicator() {
  if (g_SystemFlags[kMsgAutoMode] != 0 || g_SystemFlags[kMsgSkipFlag] != 0) UpdateAutoSkipMode();
  else ShowStandardMode();
}

void UpdateAutoSkipMode() {
  ISprite* sprite = cursor.sprite.get();
  if (!sprite || (sprite->flags & ISprite::kShown) == 0) return;
  const bool automatic = AutoMode() != 0;
  const char* loop = automatic ? "AUTO" : "SKIP";
  const char* opening = automatic ? "AUTO_BEGIN" : "SKIP_BEGIN";
  // An opening or loop already running is left alone, so repeated calls do not restart it.
  if (Playing(sprite, loop) || Playing(sprite, opening)) return;
  sprite->timeCallback = ModeWatcher;
  sprite->timeUser = nullptr;
  sprite->endCallback = LoopStarter;
  sprite->endUser = nullptr;
  Start(sprite, opening, 0x19);
  sprite->flags |= ISprite::kShown;
  cursor.last_auto = AutoMode();
  cursor.shown_mode = AutoMode();
}

void ShowStandardMode() {
  ISprite* sprite = cursor.sprite.get();
  if (!sprite || (sprite->flags & ISprite::kShown) == 0) return;
  // shown_mode still names the mode being left, so a running end animation is recognised here and
  // allowed to finish.
  if ((cursor.shown_mode == 1 && Playing(sprite, "AUTO_END")) || (cursor.shown_mode == 0 && Playing(sprite, "SKIP_END")) ||
      Playing(sprite, "STANDARD")) {
    return;
  }
  sprite->timeCallback = ModeWatcher;
  sprite->timeUser = nullptr;
  // A sprite that has played nothing yet has no mode to leave and goes straight to STANDARD.
  if (!sprite->animationName.empty()) {
    sprite->endCallback = StandardStarter;
    Start(sprite, cursor.shown_mode == 1 ? "AUTO_END" : "SKIP_END", 0x19);
  } else {
    sprite->endCallback = nullptr;
    Start(sprite, "STANDARD", 0x19);
  }
  sprite->flags |= ISprite::kShown;
  cursor.last_auto = AutoMode();
}
