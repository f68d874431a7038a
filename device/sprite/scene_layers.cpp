/*
 * Finds, removes, orders and runs the entries of the scene layer list. Lookups walk it from the
 * front, so when several entries match, the current order decides which is found.
 * UpdateSceneLayers sorts first and then runs each entry's pages in that order, erasing entries
 * that have finished. Pointers the lookups return therefore last only as long as their entry.
 */
#include "device/sprite/scene_layers.h"

#include <strings.h>

#include <cstring>
#include <iterator>
#include <utility>

#include "device/sprite/layer_pages.h"

std::string g_LastLayerName;
uint32_t g_SceneBackgroundColor = 0xFF000000;
float g_SceneScreenScale = 1.0f;
float g_SceneScreenOffsetX = 0.0f, g_SceneScreenOffsetY = 0.0f;
platform::win::RECT g_SceneGameArea{0, 0, 1280, 720};
double (*g_SceneRealtimeStep)() = nullptr;

namespace {

bool SameName(const std::string& name, const char* other) { return strcasecmp(name.c_str(), other) == 0; }

}  // namespace

LayerEntry* FindLayerEntry(const char* prefix) {
  const char* text = prefix ? prefix : "";
  const size_t length = std::strlen(text);
  // A longer name can win over an exact one: "ab" finds "ABC" if that entry stands earlier.
  for (LayerEntry& entry : SceneLayerList()) {
    if (entry.name.size() >= length && strncasecmp(entry.name.c_str(), text, length) == 0) return &entry;
  }
  return nullptr;
}

LayerEntry* FindLayerEntryByPlane(const CLayer* plane) {
  if (!plane) return nullptr;
  for (LayerEntry& entry : SceneLayerList()) {
    if (entry.layer == plane) return &entry;
  }
  return nullptr;
}

CLayer* FindLayerPlane(const char* name) {
  for (LayerEntry& entry : SceneLayerList()) {
    if (entry.layer && SameName(entry.name, name ? name : "")) return entry.layer;
  }
  return nullptr;
}

CSprite* FindLayerSprite(const char* name) {
  for (LayerEntry& entry : SceneLayerList()) {
    if (entry.sprite && SameName(entry.name, name ? name : "")) return entry.sprite.get();
  }
  return nullptr;
}

void ClearLayers(const char* pattern) {
  std::list<LayerEntry>& list = SceneLayerList();
  if (!pattern) {
    list.clear();
    return;
  }
  const bool allBut = pattern[0] == '*';
  const char* name = allBut ? pattern + 1 : pattern;
  // For "*BG" the entry BG compares true against true and stays, while others go. For "BG" only
  // matching entries go.
  list.remove_if([&](const LayerEntry& entry) { return SameName(entry.name, name) != allBut; });
}

void SpliceAnimePages(std::vector<AnimePage>& target, std::vector<AnimePage>& source, int mode) {
  if (mode == 0) {
    target = std::move(source);
  } else if (mode == 1 || mode == 2) {
    target.insert(mode == 1 ? target.begin() : target.end(), std::make_move_iterator(source.begin()),
                  std::make_move_iterator(source.end()));
  }
  // Moving the pages out leaves emptied elements behind, so the vector itself is cleared here.
  source.clear();
}

int SetLayerAnimePages(CLayer& layer, std::vector<AnimePage>& source, int mode) {
  SpliceAnimePages(layer.pages, source, mode);
  // Looks through the whole resulting list, so a page of type 2 or 3 that was already there counts
  // too.
  for (const AnimePage& page : layer.pages) {
    if (page.type == 2 || page.type == 3) {
      layer.standSlot = 1;
      break;
    }
  }
  return static_cast<int>(layer.pages.size());
}

void SortSceneLayers() {
  SceneLayerList().sort([](const LayerEntry& a, const LayerEntry& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.layer && b.layer && a.layer->position.x > b.layer->position.x;
  });
}

void UpdateSceneLayers(double dt) {
  if (g_SceneRealtimeStep) {
    const double real = g_SceneRealtimeStep();
    // A negative answer means no real time is to be used, and the frame time passed in stays.
    if (real >= 0.0) dt = real;
  }
  SortSceneLayers();
  std::list<LayerEntry>& list = SceneLayerList();
  for (auto it = list.begin(); it != list.end();) {
    // An entry with neither plane nor sprite has no pages to end it and stays listed.
    int keep = 1;
    if (it->layer) {
      keep = RunLayerPages(*it->layer, dt);
    } else if (it->sprite) {
      keep = RunSpritePages(*it->sprite, dt);
    }
    // Erasing destroys the entry and yields the next position. Running the pages must not remove
    // the current entry, since `it` is still needed here.
    it = keep ? std::next(it) : list.erase(it);
  }
}
