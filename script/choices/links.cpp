/*
 * Runs the life of the clickable links: hover animations, the decision, and the clean-up after it.
 * g_Links holds the records and the running choice, and layers are looked up by name at each use,
 * so a link whose layer has gone is simply passed over. Sprite animations chain through
 * endCallback: a one-shot animation ends in a callback that starts the looping one or, after a
 * decision, releases a hold. HoldCount therefore covers the choice itself plus each decided
 * animation still playing.
 */
#include "script/choices/links.h"

#include "device/input/input_application.h"
#include "device/sprite/scene_layers.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "script/choices/choice_replay.h"
#include "script/choices/choice_services.h"
#include "script/choices/scenario_hold_state.h"
#include "lua/script_variables.h"
#include "script/script_music.h"

LinkChoiceState g_Links;

namespace {

constexpr uint32_t kPlayOnce = 0x09;
constexpr uint32_t kPlayLoop = 0x19;

// The link whose layer shows this sprite, or null.
const LinkRecord* LinkOfSprite(const ISprite* sprite) {
  for (const LinkRecord& link : g_Links.links) {
    if (FindLinkLayer(link).sprite == sprite) return &link;
  }
  return nullptr;
}

// Finds the link again by sprite, since the list may have been cleared while the animation played;
// the callback then only removes itself.
int AfterEntering(ISprite* sprite, double, void*) {
  sprite->endCallback = nullptr;
  if (const LinkRecord* link = LinkOfSprite(sprite)) {
    sprite->SetAnimation(link->animations[kLinkHovered].c_str(), kPlayLoop, 0.0);
  }
  return 1;
}

int AfterLeaving(ISprite* sprite, double, void*) {
  sprite->endCallback = nullptr;
  if (const LinkRecord* link = LinkOfSprite(sprite)) {
    sprite->SetAnimation(link->animations[kLinkNormal].c_str(), kPlayLoop, 0.0);
  }
  return 1;
}

// Gives back the hold that DecideLink() took for this sprite.
int AfterDecided(ISprite* sprite, double, void*) {
  sprite->endCallback = nullptr;
  --HoldCount;
  g_Links.selected = -1;
  return 1;
}

// Plays `first` once and then `then` looping, or `then` at once without a `first`.
void PlayThrough(CSprite* sprite, const std::string& first, const std::string& then, SpriteEndCallback after) {
  ISprite* s = sprite;
  if (!first.empty()) {
    s->SetAnimation(first.c_str(), kPlayOnce, 0.0);
    s->endCallback = after;
    s->endUser = nullptr;
  } else {
    s->endCallback = nullptr;
    s->SetAnimation(then.c_str(), kPlayLoop, 0.0);
  }
}

void SetShake(CLayer* plane, float amplitude) {
  plane->shakeX = amplitude;
  plane->shakeY = amplitude;
}

// Leaves the link list and HoldCount alone; callers deal with both.
void EndChoice() {
  g_Links.default_cancel.clear();
  g_Links.mode = 0;
  g_Links.cancel_allowed = 0;
  LinkInputBlocked = 0;
  g_Links.selected = -1;
}

bool Valid(int index) { return index >= 0 && index < static_cast<int>(g_Links.links.size()); }

}  // namespace

LinkLayer FindLinkLayer(const LinkRecord& link) {
  LinkLayer layer;
  layer.sprite = FindLayerSprite(link.name.c_str());
  if (layer.sprite == nullptr) layer.plane = FindLayerPlane(link.name.c_str());
  return layer;
}

void HoverLink(int index) {
  if (!Valid(index)) return;
  const int32_t value = g_Links.links[static_cast<size_t>(index)].value;
  for (const LinkRecord& link : g_Links.links) {
    if (link.value != value) continue;
    const LinkLayer layer = FindLinkLayer(link);
    if (layer.sprite) {
      PlayThrough(layer.sprite, link.animations[kLinkEntering], link.animations[kLinkHovered], AfterEntering);
    } else if (layer.plane) {
      SetShake(layer.plane, 3.0f);
    }
  }
}

// Works on g_Links.selected, so it must run before that field is changed. Every link sharing the
// selected value is released with it.
void UnhoverLink() {
  if (!Valid(g_Links.selected)) return;
  const int32_t value = g_Links.links[static_cast<size_t>(g_Links.selected)].value;
  for (const LinkRecord& link : g_Links.links) {
    if (link.value != value) continue;
    const LinkLayer layer = FindLinkLayer(link);
    if (layer.sprite) {
      PlayThrough(layer.sprite, link.animations[kLinkLeaving], link.animations[kLinkNormal], AfterLeaving);
    } else if (layer.plane) {
      SetShake(layer.plane, 0.5f);
    }
  }
}

// Ends the choice and stores the value in "Code". For a direct decision with one decided
// animation, HoldCount goes from 1 to 2 at the sprite, back to 1 below, and to 0 in
// AfterDecided(). After a cancel the caller lowers the choice's hold, so this method does not.
void DecideLink(int index) {
  bool redirected = false;
  if (g_Links.cancel_allowed && index < 0) {
    if (g_Links.selected >= 0) UnhoverLink();
    // A default link that is not in the list leaves the target at -1, and the cancel goes through
    // as a plain one.
    int target = -1;
    if (!g_Links.default_cancel.empty()) {
      for (size_t i = 0; i < g_Links.links.size(); ++i) {
        if (g_Links.links[i].name == g_Links.default_cancel) {
          target = static_cast<int>(i);
          break;
        }
      }
    }
    if (target < 0) {
      g_Links.links.clear();
      EndChoice();
      ChoiceServices().play_sound_effect("se002");
      SetScriptVar("Code", -1);
      // Nothing is recorded while fast-forwarding, when answers are being read from the record.
      if (!FastForwarding()) ChoiceRecord.push_back({index, GetScriptVar("Code")});
      return;
    }
    index = target;
    redirected = true;
  }
  // Also catches -1 when cancelling is not allowed. The choice then goes on, with its hold
  // unchanged.
  if (!Valid(index)) return;

  const int32_t value = g_Links.links[static_cast<size_t>(index)].value;
  for (const LinkRecord& link : g_Links.links) {
    const LinkLayer layer = FindLinkLayer(link);
    if (layer.sprite) {
      ISprite* s = layer.sprite;
      s->endCallback = nullptr;
      const std::string& decided = link.animations[kLinkDecided];
      // The hold is taken only if the animation really starts. Otherwise no callback would come to
      // release it and the script would stay stopped.
      if (link.value == value && !decided.empty() && s->SetAnimation(decided.c_str(), kPlayOnce, 0.0)) {
        ++HoldCount;
        s->endCallback = AfterDecided;
        s->endUser = nullptr;
      }
    } else if (layer.plane) {
      SetShake(layer.plane, 0.5f);
    }
  }
  SetScriptVar("Code", value);
  // The value was copied above because this empties the list it came from.
  ClearLinks();
  EndChoice();
  if (!redirected) --HoldCount;
  ChoiceServices().set_cursor_type(0);
  ChoiceServices().play_sound_effect("se001");
  // A redirected cancel is recorded under the target's index, so a replay sees an ordinary
  // decision.
  if (!FastForwarding()) ChoiceRecord.push_back({index, GetScriptVar("Code")});
}

// Removes only the hover callbacks. AfterDecided must stay on its sprite, or the hold it is to
// release would remain for good.
void ClearLinks() {
  for (const LinkRecord& link : g_Links.links) {
    if (CSprite* sprite = FindLinkLayer(link).sprite) {
      ISprite* s = sprite;
      if (s->endCallback == AfterEntering || s->endCallback == AfterLeaving) {
        s->endCallback = nullptr;
        s->endUser = nullptr;
      }
    }
  }
  g_Links.links.clear();
}

void RefreshLinkHover(const CSprite* sprite) {
  if (sprite == nullptr) return;
  for (const LinkRecord& link : g_Links.links) {
    const LayerEntry* entry = FindLayerEntry(link.name.c_str());
    if (entry == nullptr || entry->sprite.get() != sprite) continue;
    const platform::win::POINT p = ChoiceServices().mouse_position();
    const HWND window = ChoiceServices().main_window();
    // Goes through the window like a real mouse move, so the usual hover handling applies. One
    // message is enough even if several links show this sprite.
    platform::win::SendMessage(window, platform::win::WM_MOUSEMOVE, GetMouseKeyFlags(),
                               platform::win::MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)));
    return;
  }
}

int LinkCount() { return static_cast<int>(g_Links.links.size()); }

// HoldCount is not touched, so a reset of the player has to clear it separately.
void ResetLinks() {
  ClearLinks();
  EndChoice();
}
