#pragma once
// The title's image buttons. Scripts fill the list from item files (252-byte records, one of
// which may stand for a grid of buttons) with animation tracks from a second file (48-byte
// records); the title process draws the list and turns clicks into script calls.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "script/title/title_cursor.h"

class D3DTexture;

inline constexpr size_t kTitleItemRecordSize = 252;
inline constexpr size_t kTitleAnimTrackSize = 48;

// One record of a title animation file.
struct TitleAnimTrack {
  int32_t id = 0;
  int32_t state_mask = 0;  // bit 0: normal and hover states, bit 1: pressed state
  float delay = 0.0f;
  float duration = 0.0f;  // 0: inactive
  float elapsed = 0.0f;
  int32_t kind = 0;       // 1 move, 2 scale, 3 rotate, 4 colour
  int32_t curve = 0;      // into TitleEaseCurves
  int32_t reverse = 0;
  float p[4] = {};
};

// One record of a title item file, field by field.
struct TitleItemRecord {
  int32_t id = 0;
  std::string image[3];
  int32_t layer = 0;
  int32_t look = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t cell_limit = 0;
  int32_t order = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t step_x = 0;
  int32_t step_y = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t source[3][2] = {};
  std::string script;
  std::string label;
  int32_t left_result = -1;
  int32_t right_result = -1;
  int32_t flag_filter = -1;
  int32_t page_filter = 0;
};

TitleItemRecord ReadTitleItemRecord(const uint8_t* bytes);
TitleAnimTrack ReadTitleAnimTrack(const uint8_t* bytes);

class CTitleItem {
 public:
  CTitleItem() = default;
  ~CTitleItem();
  CTitleItem(const CTitleItem&) = delete;
  CTitleItem& operator=(const CTitleItem&) = delete;

  int32_t id = 0;
  D3DTexture* textures[3] = {};
  std::string images[3];
  int32_t layer = 0;
  int32_t look = 0;
  platform::win::RECT rect{};
  platform::win::RECT source[3]{};
  std::string script;
  std::string label;
  int32_t left_result = -1;
  int32_t right_result = -1;
  int32_t flag_index = -1;
  std::vector<TitleAnimTrack> tracks;
};

class CTitleItems {
 public:
  std::vector<std::unique_ptr<CTitleItem>> items;
  uint32_t kept = 0;
  double hover_time = 0.0;
  int32_t hover = -1;
  int32_t press = -1;
  int32_t selected = -1;
  int32_t pending = -1;
  int32_t last = -1;
  uint8_t left_latch = 0;
  uint8_t right_latch = 0;
  uint8_t exit_request = 0;
  CCursor cursor;

  bool valid(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < items.size(); }
  void ResetIndices() { hover = press = selected = pending = last = -1; }
};

extern std::unique_ptr<CTitleItems> TitleItemsState;

// The title pages: the current mode, each mode's page and page count (-1: no paging).
extern int32_t TitleMode;
extern std::vector<int32_t> TitlePages;
extern std::vector<int32_t> TitlePageMax;

// The screen placement that turns base pixels into client pixels.
struct TitleScreenPlacement {
  double scale = 1.0;
  int32_t left = 0;
  int32_t top = 0;
};
TitleScreenPlacement CurrentTitlePlacement();

// Where item images come from; tests replace it. Null (and false) when the image is missing.
using TitleImageLoader = D3DTexture* (*)(const std::string& name);
void SetTitleImageLoader(TitleImageLoader loader);

void InitTitleItems();
void BeginAddTitleItem();
bool AddTitleItems(const char* item_file, const char* anim_file);
// `_AddTitleItem`: formats both names with `number` when it is 0 or more.
bool AddTitleItemFiles(const char* item_file, int32_t number, const char* anim_file);
void EndAddTitleItem();
void InitMouse();
void ClearTitleItems();

int32_t HitTestTitleItems(platform::win::POINT point);
void UpdateTitleHover(platform::win::POINT point);
bool IsHoverClickable();

// `SetTitleMode`: a mode at or past kMaxTitleModes is refused with a log line (the page tables
// grow to the mode); a negative mode turns paging off.
constexpr int32_t kMaxTitleModes = 4096;
void SetTitleMode(int32_t mode);
int32_t CurrentTitlePage();
void StoreTitlePage(int32_t page);
void StepTitlePage(int32_t delta);
void SetTitlePageMax(int32_t count);
bool LoadTitlePageData(const char* name);

// Removes the hover balloon (the drawing owns it).
void RemoveTitleBalloon();
