/*
 * Carries out the script side of link choices. A script first adds links with SetLink() and then
 * calls StartLink(), which either takes the answer from the replay record or opens the choice for
 * input and raises HoldCount to stop the script. The outcome reaches the script through the
 * variable "Code". A skip to the next choice sets StopReached and goes on to the live choice
 * instead of replaying.
 */
#include "script/choices/script_links.h"

#include <strings.h>

#include <cstring>

#include <string>

#include "device/sprite/scene_layers.h"
#include "script/choices/choice_replay.h"
#include "script/choices/choice_services.h"
#include "script/choices/links.h"
#include "script/choices/scenario_hold_state.h"
#include "lua/script_variables.h"
#include "script/script_music.h"
#include "vlib/log.h"

namespace {

constexpr uint32_t kChoicePlayLoop = 0x19;

// Where the cursor goes for `name`: the start of the first move page of the first layer
// beginning with it, else the position of the sprite of exactly that name.
bool CursorTarget(const char* name, platform::win::POINT* point) {
  if (LayerEntry* entry = FindLayerEntry(name); entry && entry->sprite) {
    for (const AnimePage& page : entry->sprite->pages) {
      if (page.type != 2 && page.type != 3) continue;
      float x, y;
      // The page fields carry the bits of a float, so they are copied bytewise; a numeric
      // conversion would give a different value.
      std::memcpy(&x, &page.start1, sizeof x);
      std::memcpy(&y, &page.start2, sizeof y);
      *point = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
      return true;
    }
  }
  if (CSprite* sprite = FindLayerSprite(name)) {
    *point = {static_cast<int32_t>(sprite->x), static_cast<int32_t>(sprite->y)};
    return true;
  }
  return false;
}

}  // namespace

// Adds a link only if its layer has a sprite at this moment, though StopReached is set either way.
// A link added during a running choice ends that choice's input until StartLink() is called again.
void SetLink(const char* name, int32_t value, const char* const* animations) {
  if (UntilNextStop) StopReached = 1;
  LinkRecord link;
  link.name = name ? name : "";
  link.value = value;
  // The first null or empty name ends the list: {"a", "b", null} sets the normal and hovered
  // animations and leaves the other three empty. A shorter array must therefore end in null.
  for (int state = 0; state < 5 && animations[state] && animations[state][0]; ++state) {
    link.animations[static_cast<size_t>(state)] = animations[state];
  }
  CSprite* sprite = FindLayerSprite(link.name.c_str());
  if (sprite == nullptr) return;
  g_Links.mode = 0;
  g_Links.cancel_allowed = 0;
  LinkInputBlocked = 0;
  // Copied first, because the record is moved into the list before the animation starts.
  const std::string normal = link.animations[kLinkNormal];
  g_Links.links.push_back(std::move(link));
  sprite->SetAnimation(normal.c_str(), kChoicePlayLoop, 0.0);
}

void StartLink(bool cancelAllowed, const char* cursorLink, const char* cancelLink) {
  ChoiceServices().mark_save_point();
  if (UntilNextStop) {
    StopReached = 1;
  } else if (FastForwarding()) {
    // On this path no hold is taken, so the script runs straight on. If the record is used up,
    // "Code" keeps its former value.
    const ChoiceAnswer* answer = TakeReplayedAnswer();
    if (answer) {
      SetScriptVar("Code", answer->code);
    } else {
      LogPrintf("Script Loading Error. startlink");
    }
    if (!(cancelAllowed && answer && answer->result < 0)) ClearLinks();
    g_Links.default_cancel.clear();
    g_Links.mode = 0;
    g_Links.cancel_allowed = 0;
    LinkInputBlocked = 0;
    g_Links.selected = -1;
    return;
  }
  if (g_Links.links.empty()) {
    // Nothing could be chosen and the hold would never end: the choice ends as cancelled.
    LogPrintf("_startlink: no link to choose");
    SetScriptVar("Code", -1);
    g_Links.default_cancel.clear();
    LinkInputBlocked = 0;
    return;
  }
  ChoiceServices().close_message_window_now();
  ChoiceServices().set_enter_cursor_visible(false);
  // Matched by a single decrement, in DecideLink() for a decision or in CancelByInput() for a
  // cancel.
  ++HoldCount;
  ChoiceServices().set_cursor_type(1);
  platform::win::POINT target{};
  if (ChoiceServices().cursor_auto_move() && cursorLink && *cursorLink && CursorTarget(cursorLink, &target)) {
    ChoiceServices().place_cursor(target);
  }
  g_Links.selected = -1;
  g_Links.mode = 1;
  g_Links.cancel_allowed = cancelAllowed ? 1 : 0;
  LinkInputBlocked = cancelAllowed ? 1 : 0;
  g_Links.default_cancel = cancelLink ? cancelLink : "";
}

// Null or an empty name asks whether there are any links at all. Names match without regard to
// case here, whereas DecideLink() compares the default cancel link exactly.
bool HasLink(const char* name) {
  if (name == nullptr || *name == '\0') return LinkCount() > 0;
  for (const LinkRecord& link : g_Links.links) {
    if (strcasecmp(link.name.c_str(), name) == 0) return true;
  }
  return false;
}
