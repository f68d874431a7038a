#pragma once
// Clickable scene layers: each link names a layer and a value ("Code" when chosen); links of
// equal value hover, press and decide together. A sprite link plays its state animations, a
// plane link (a plane that took a link's name later) shakes instead.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSprite;
class CLayer;

enum LinkAnimationState : int {
  kLinkNormal = 0,     // loops
  kLinkHovered = 1,    // loops
  kLinkDecided = 2,    // once
  kLinkEntering = 3,   // once, then hovered
  kLinkLeaving = 4,    // once, then normal
};

struct LinkRecord {
  std::string name;  // the scene layer, looked up at each use
  int32_t value = 0;
  std::array<std::string, 5> animations;  // empty: none
};

struct LinkChoiceState {
  std::vector<LinkRecord> links;
  int32_t selected = -1;
  int32_t mode = 0;  // non-zero while a choice runs
  uint8_t cancel_allowed = 0;
  std::string default_cancel;  // a cancel decides the first link of this name instead
};
extern LinkChoiceState g_Links;

// The layer of a link as it is now: its sprite, else its plane, else neither.
struct LinkLayer {
  CSprite* sprite = nullptr;
  CLayer* plane = nullptr;
};
LinkLayer FindLinkLayer(const LinkRecord& link);

void HoverLink(int index);
void UnhoverLink();
// -1 is a cancel.
void DecideLink(int index);
void ClearLinks();
// A link's sprite moved under a still cursor: the hover follows it.
void RefreshLinkHover(const CSprite* sprite);
int LinkCount();
// Everything back to no links and no choice (the scenario reset).
void ResetLinks();
