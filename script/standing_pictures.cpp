/*
 * Turns a request for a character picture into changes of the scene layer list. ShowStandPicture
 * first looks for a layer the request refers to, and the result decides between moving that layer,
 * putting a new one in its place and adding a fresh one. No separate record is kept: what stands
 * where is read back from each entry's name, kind and standSlot. RunStandCommand works out the
 * fade time from the system flags and then hands over to ShowStandPicture.
 */
#include "script/standing_pictures.h"

#include <algorithm>
#include <string>
#include <vector>

#include "device/graphics/resources/image_cache.h"
#include "device/sprite/layer_pages.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "script/data_name_check.h"
#include "script/screen_fade.h"
#include "script/script_music.h"
#include "script/system_flags.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace {

// The places as the table stores them: 32-bit floats.
constexpr StandSlot kStandSlots[kStandSlotCount] = {
    {0.0f, 0.0f, 0.0f, 0},       {0.0f, 0.0f, 0.0f, 0},       {0.5f, 0.56f, 1.0f, 120},
    {0.5f, 0.45f, 0.8f, 110},    {0.25f, 0.45f, 0.8f, 108},   {0.75f, 0.45f, 0.8f, 109},
    {0.5f, 0.5f, 0.6f, 100},     {0.2f, 0.5f, 0.6f, 98},      {0.8f, 0.5f, 0.6f, 99},
    {0.2f, 0.45f, 0.8f, 106},    {0.8f, 0.45f, 0.8f, 107},
};

// Slot 1 is a request, not a place, and its table row is all zeros; when no picture is there to
// keep its place, slot 3 (the centre at scale 0.8) is used.
constexpr int kKeepPlace = 1;
constexpr int kPlaceWhenNoneShown = 3;
constexpr int kStandingKind = 1;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsStandName(const std::string& name) {
  return name.size() >= 2 && (name[0] == 's' || name[0] == 'S') && name[1] == '_';
}

struct PreviousPicture {
  LayerEntry* entry = nullptr;
  bool same = false;     // the very picture: it stays or moves
  bool variant = false;  // another picture of the character: the new one takes its place
};

// The character's picture by name (a prefix is the same picture; with slot 1 a name that
// differs from a non-letter on, or just after a digit, is another expression of it), else the
// picture standing in that slot.
PreviousPicture FindPreviousPicture(const std::string& search, int slot) {
  PreviousPicture found;
  if (!search.empty()) {
    for (LayerEntry& entry : SceneLayerList()) {
      if (!entry.layer || !IsStandName(entry.name)) continue;
      const std::string& name = entry.name;
      if (name.compare(0, search.size(), search) == 0) {
        found.entry = &entry;
        found.same = true;
        return found;
      }
      if (slot != kKeepPlace) continue;
      // The prefix test has failed, so the mismatch lies inside the search text and search[i] is
      // valid. Searching s_a02 against s_a01 differs at '2', not a letter: a variant. s_a1b
      // against s_a1a differs at a letter just after a digit: also a variant. s_b against s_a
      // differs at a letter after '_': another character.
      const auto difference = std::mismatch(search.begin(), search.end(), name.begin(), name.end()).first;
      const size_t i = static_cast<size_t>(difference - search.begin());
      if (!IsLetter(search[i]) || (i > 0 && IsDigit(search[i - 1]))) {
        found.entry = &entry;
        found.variant = true;
        return found;
      }
    }
  }
  // Only standing pictures own a slot: ordinary layers keep slot 0 and must not be taken for one.
  const int place = slot == kKeepPlace ? kPlaceWhenNoneShown : slot;
  // A match by slot sets neither same nor variant, so the caller replaces that picture but takes
  // the place from the slot table.
  for (LayerEntry& entry : SceneLayerList()) {
    if (entry.layer && entry.kind == kStandingKind && entry.layer->standSlot == place) {
      found.entry = &entry;
      return found;
    }
  }
  return found;
}

void RemoveEntry(const LayerEntry* entry) {
  std::list<LayerEntry>& list = SceneLayerList();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (&*it == entry) {
      list.erase(it);
      return;
    }
  }
}

struct Placement {
  float x = 0.0f, y = 0.0f;
  float scaleX = 0.0f, scaleY = 0.0f;
  int slot = 0;
  int32_t priority = 0;
};

float SlotX(const StandSlot& row) {
  return g_SceneScreenOffsetX + (static_cast<float>(g_SceneGameArea.right) - g_SceneScreenOffsetX) * row.x;
}
float SlotY(const StandSlot& row) {
  return g_SceneScreenOffsetY + (static_cast<float>(g_SceneGameArea.bottom) - g_SceneScreenOffsetY) * row.y;
}

Placement SlotPlacement(int slot) {
  const StandSlot& row = kStandSlots[slot];
  return {SlotX(row), SlotY(row), row.scale * g_SceneScreenScale, row.scale * g_SceneScreenScale, slot, row.priority};
}

// The same picture moves to another slot with a timed move and scale; a fade still running is
// carried on briefly.
CLayer* MovePicture(LayerEntry& entry, int slot, double fade, int ease) {
  CLayer& layer = *entry.layer;
  if (slot == kKeepPlace || slot == layer.standSlot) return &layer;
  bool hadAlpha = false;
  int32_t lastAlpha = 0;
  // The last type 4 page holds the alpha the running fade was heading for; it is noted before the
  // pages are replaced, so that the picture can still reach it.
  for (const AnimePage& page : layer.pages) {
    if (page.type == 4) {
      hadAlpha = true;
      lastAlpha = static_cast<int32_t>(page.value1);
    }
  }
  RunLayerPages(layer, -1.0);
  const StandSlot& row = kStandSlots[slot];
  std::vector<AnimePage> pages;
  pages.emplace_back(2, ease, fade, SlotX(row), SlotY(row));
  pages.back().flags &= ~2;
  pages.emplace_back(5, ease, fade, row.scale, row.scale);
  if (hadAlpha) pages.emplace_back(4, lastAlpha, std::min(fade, 0.3));
  layer.pages = std::move(pages);
  layer.baseScale = g_SceneScreenScale;
  layer.standSlot = slot;
  entry.priority = row.priority;
  return &layer;
}

bool FileExists(const std::string& path) { return FindFileInfo(path.c_str(), nullptr, nullptr); }

// "stand\<picture>", or its side variant ("l" left of the middle, "r" right of it) when the
// picture itself is missing; empty when neither exists. The layer resolves the picture name.
std::string StandImageName(const std::string& picture, float x) {
  const std::string name = "stand\\" + picture;
  if (FileExists(GetResourcePathA(17, name.c_str()))) return name;
  // With offset 0 and right edge 1280 the middle is 640: a picture at x 320 tries the name with l
  // added, one at 960 the name with r. Exactly 640 counts as right.
  const float middle = (static_cast<float>(g_SceneGameArea.right) - g_SceneScreenOffsetX) / 2.0f;
  const std::string side = name + (x < middle ? "l" : "r");
  return FileExists(GetResourcePathA(17, side.c_str())) ? side : std::string();
}

}  // namespace

const StandSlot* FindStandSlot(int slot) {
  return slot >= 0 && slot < kStandSlotCount ? &kStandSlots[slot] : nullptr;
}

// The slot, name and file checks come before a new picture replaces anything, so a bad slot, a
// rejected name or a missing image leaves the old one standing.
CLayer* ShowStandPicture(const char* picture, int slot, double fade, int ease, const char* layer) {
  const std::string name = picture ? picture : "";
  const std::string search = layer && *layer ? layer : name;
  if (!FindStandSlot(slot)) {
    LogPrintf("ShowStandPicture: slot %d of [%s] lies outside 0..%d; nothing is shown", slot, name.c_str(),
              kStandSlotCount - 1);
    return nullptr;
  }
  if (!name.empty() && !IsDataName("_stand", ("stand\\" + name).c_str())) return nullptr;

  const PreviousPicture previous = FindPreviousPicture(search, slot);
  if (previous.same) return MovePicture(*previous.entry, slot, fade, ease);

  Placement place;
  if (previous.variant) {
    const CLayer& old = *previous.entry->layer;
    // Copied by value before RemoveEntry destroys the old layer. A change of expression keeps that
    // layer's current position, scale, slot and priority, whatever the table says.
    place = {old.position.x, old.position.y, old.scale.x, old.scale.y, old.standSlot, previous.entry->priority};
  } else {
    place = SlotPlacement(slot == kKeepPlace ? kPlaceWhenNoneShown : slot);
  }

  // A picture that is not there leaves the one it would replace on the screen.
  const std::string image = name.empty() ? std::string() : StandImageName(name, place.x);
  if (!name.empty() && image.empty()) {
    LogPrintf("ShowStandPicture: neither [stand\\%s] nor its side variant exists", name.c_str());
    return nullptr;
  }

  std::vector<AnimePage> pages;
  if (previous.entry) {
    if (!name.empty()) {
      // A replacement is blended by the screen fade, started while the old picture is still in the
      // list; the new layer therefore gets no alpha pages of its own.
      StartScreenFade(fade);
      RemoveEntry(previous.entry);
    } else if (fade > 0.0) {
      std::vector<AnimePage> fadeOut{AnimePage(4, 0, fade), AnimePage(10, 0, 0.0)};
      previous.entry->layer->pages = std::move(fadeOut);
    } else {
      RemoveEntry(previous.entry);
    }
  } else if (fade > 0.0) {
    pages.emplace_back(4, 0, 0.0);
    pages.emplace_back(4, 255, fade);
  }
  if (name.empty()) return nullptr;

  // The bypass is on just for this one creation and is put back before the result is checked, so
  // the earlier setting survives a failure too.
  const uint8_t bypass = g_ImageCacheBypass;
  g_ImageCacheBypass = 1;
  const HRESULT hr = CreateImageLayer(search.c_str(), kStandingKind, image.c_str(), place.priority, 1.0f, 1.0f, false);
  g_ImageCacheBypass = bypass;
  // Relies on CreateImageLayer having put its entry at the end of the list.
  if (FAILED(hr) || SceneLayerList().empty() || !SceneLayerList().back().layer) return nullptr;
  CLayer& shown = *SceneLayerList().back().layer;
  shown.position.x = shown.basePositionX = place.x;
  shown.position.y = shown.basePositionY = place.y;
  shown.positionDirty = false;
  shown.flags |= D3DPlane::kMoved;
  shown.scale.x = place.scaleX;
  shown.scale.y = place.scaleY;
  shown.standSlot = place.slot;
  shown.baseScale = g_SceneScreenScale;
  shown.pages = std::move(pages);
  return &shown;
}

void RunStandCommand(const char* picture, int slot, double fade, int ease) {
  const char* name = picture ? picture : "";
  if (!FindStandSlot(slot)) {
    LogPrintf("_stand: slot %d of [%s] lies outside 0..%d; nothing is shown", slot, name, kStandSlotCount - 1);
    return;
  }
  // There is no fade unless effects are on and nothing is being fast-forwarded; then -1 becomes
  // 0.3 s, while 0 stays 0. The message skip flag overrides this and forces 0.
  double seconds = 0.0;
  if (IsSystemFlagSet(kAdvEffectEnableFlag) && !FastForwarding()) seconds = fade >= 0.0 ? fade : 0.3;
  if (IsSystemFlagSet(kMsgSkipFlag)) seconds = 0.0;
  // This case has to be caught here, since ShowStandPicture would take an empty name with slot 1
  // as slot 3 and remove one picture at most.
  if (*name == '\0' && slot == kKeepPlace) {
    StartScreenFade(seconds);
    SceneLayerList().remove_if([](const LayerEntry& entry) { return entry.kind == kStandingKind; });
    return;
  }
  ShowStandPicture(name, slot, seconds, ease, name);
  // Set even when ShowStandPicture returned null; the two early returns above leave the previous
  // name in place.
  g_LastLayerName = name;
}
