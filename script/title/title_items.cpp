/*
 * Builds the list of title buttons from item files and finds the button under the mouse. A reload
 * calls BeginAddTitleItem to mark the buttons already there, then AddTitleItems per file, then
 * EndAddTitleItem, which drops the marked ones once new ones exist. AddTitleItems expands each
 * record into grid cells, filtered by the current page and by the seen flags, and AddCell scales a
 * cell to the screen and loads its images and tracks. Hover, press and the other indices are
 * positions in this list, so EndAddTitleItem resets them. The page functions keep a page and a
 * maximum for each mode.
 */
#include "script/title/title_items.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "script/title/title_data_file.h"
#include "script/title/title_flags.h"
#include "script/title/title_process.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace win = platform::win;

// Null until InitTitleItems; the functions below check for that and then do nothing or report
// failure.
std::unique_ptr<CTitleItems> TitleItemsState;
int32_t TitleMode = -1;
std::vector<int32_t> TitlePages;
std::vector<int32_t> TitlePageMax;

namespace {

// Far beyond any screen of buttons; a file cannot make the loader build millions of items.
constexpr int32_t kMaxCellsPerRecord = 4096;

int32_t ItemI32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

float F32(const uint8_t* p) {
  const uint32_t bits = static_cast<uint32_t>(ItemI32(p));
  float value;
  // Copying the bits reads the file's float without breaking the aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A 32-byte name field; '*' means none.
std::string NameField(const uint8_t* p) {
  std::string text = FixedFieldText(p, 32);
  if (!text.empty() && text[0] == '*') text.clear();
  return text;
}

D3DTexture* LoadTitleImage(const std::string& name) {
  const std::string resource = "title\\" + name;
  const char* path = GetResourcePathA(17, resource.c_str());
  if (!path) return nullptr;
  D3DTexture* texture = nullptr;
  if (FAILED(LoadTexture(path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture))) return nullptr;
  return texture;
}

TitleImageLoader imageLoader = LoadTitleImage;

// Windows' PtInRect: left and top inclusive, right and bottom exclusive.
bool ItemInRect(const win::RECT& r, win::POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Rounds toward zero, so -0.5 becomes 0 just as 0.5 does.
int32_t Truncate(double value) { return static_cast<int32_t>(value); }

win::RECT Offset(int32_t width, int32_t height, int32_t dx, int32_t dy) {
  return win::RECT{dx, dy, dx + width, dy + height};
}

// The cell's flag state: 2 open, 1 locked, -1 no valid flag item.
int FlagState(int32_t flag) {
  if (flag < 0 || static_cast<size_t>(flag) >= TitleFlagNames.size() ||
      static_cast<size_t>(flag) >= TitleFlagBytes.size())
    return -1;
  // A placeholder item has nothing to unlock, so it counts as no item at all.
  if (!TitleFlagNames[static_cast<size_t>(flag)].empty() && TitleFlagNames[static_cast<size_t>(flag)][0] == '*') return -1;
  // One seen name is enough to open the cell, even when the item lists several.
  return TitleFlagBytes[static_cast<size_t>(flag)] != 0 ? 2 : 1;
}

// Makes the cell of grid position (row, column); false when an image is missing.
bool AddCell(CTitleItems& list, const TitleItemRecord& record, int32_t row, int32_t column, int32_t left,
             int32_t right, int32_t flag_index, const std::vector<TitleAnimTrack>& tracks) {
  auto item = std::make_unique<CTitleItem>();
  item->id = record.id;
  // Still in base pixels: with x 100 and step_x 50, column 2 starts at 200.
  const win::RECT base = Offset(record.width, record.height, column * record.step_x + record.x, row * record.step_y + record.y);
  for (int k = 0; k < 3; ++k) {
    // The pictures lie edge to edge in the image, so the source moves by the cell size and not by
    // the screen step: width 40 puts column 2 at 80.
    item->source[k] = Offset(record.width, record.height, column * record.width + record.source[k][0],
                             row * record.height + record.source[k][1]);
    item->images[k] = record.image[k];
  }
  // Filter 1 selects locked cells. Without a left result IsHoverClickable refuses them, while the
  // right result stays.
  item->left_result = record.flag_filter == 1 ? -1 : left;
  item->right_result = right;
  item->flag_index = flag_index;
  item->layer = record.layer;
  item->look = record.look;
  item->script = record.script;
  item->label = record.label;

  const TitleScreenPlacement placement = CurrentTitlePlacement();
  // The size is scaled apart from the position, so all cells of a record come out equally large.
  // At scale 1.5 a width of 33 is 49 everywhere; scaling both edges would give 50 for a cell at 1
  // and 49 for one at 2.
  const int32_t w = Truncate(placement.scale * (base.right - base.left));
  const int32_t h = Truncate(placement.scale * (base.bottom - base.top));
  item->rect.left = Truncate(placement.scale * base.left) + placement.left;
  item->rect.top = Truncate(placement.scale * base.top) + placement.top;
  item->rect.right = item->rect.left + w;
  item->rect.bottom = item->rect.top + h;

  for (int k = 0; k < 3; ++k) {
    if (item->images[k].empty()) continue;
    D3DTexture* texture = imageLoader(item->images[k]);
    // Leaving here destroys the item, whose destructor releases the images loaded so far.
    if (!texture) return false;
    item->textures[k] = texture;
    win::RECT& source = item->source[k];
    const int32_t width = source.right - source.left;
    const int32_t height = source.bottom - source.top;
    // Wraps the start back into the image, so a grid can run past its edge and reuse it: 300 in an
    // image 256 wide becomes 44. The size was taken beforehand and is put back below.
    if (texture->imageWidth > 0) source.left %= static_cast<int32_t>(texture->imageWidth);
    if (texture->imageHeight > 0) source.top %= static_cast<int32_t>(texture->imageHeight);
    source.right = source.left + width;
    source.bottom = source.top + height;
  }
  for (const TitleAnimTrack& track : tracks) {
    // Stored by value, so each cell has its own elapsed time even when it shares an id with
    // others.
    if (track.id == item->id) item->tracks.push_back(track);
  }
  list.items.push_back(std::move(item));
  return true;
}

}  // namespace

// `p` must point to 252 readable bytes; the last field starts at 248.
TitleItemRecord ReadTitleItemRecord(const uint8_t* p) {
  TitleItemRecord r;
  r.id = ItemI32(p);
  for (int k = 0; k < 3; ++k) r.image[k] = NameField(p + 4 + 32 * k);
  r.layer = ItemI32(p + 100);
  r.look = ItemI32(p + 104);
  r.columns = ItemI32(p + 108);
  r.rows = ItemI32(p + 112);
  r.cell_limit = ItemI32(p + 116);
  r.order = ItemI32(p + 120);
  r.width = ItemI32(p + 124);
  r.height = ItemI32(p + 128);
  r.step_x = ItemI32(p + 132);
  r.step_y = ItemI32(p + 136);
  r.x = ItemI32(p + 140);
  r.y = ItemI32(p + 144);
  for (int k = 0; k < 3; ++k) {
    r.source[k][0] = ItemI32(p + 148 + 8 * k);
    r.source[k][1] = ItemI32(p + 152 + 8 * k);
  }
  const std::string script = FixedFieldText(p + 172, 32);
  // Here '*' stands for the script "title", unlike in images and labels, where it means none. An
  // empty field stays empty.
  r.script = !script.empty() && script[0] == '*' ? "title" : script;
  r.label = NameField(p + 204);
  r.left_result = ItemI32(p + 236);
  r.right_result = ItemI32(p + 240);
  r.flag_filter = ItemI32(p + 244);
  r.page_filter = ItemI32(p + 248);
  return r;
}

TitleAnimTrack ReadTitleAnimTrack(const uint8_t* p) {
  TitleAnimTrack t;
  t.id = ItemI32(p);
  t.state_mask = ItemI32(p + 4);
  t.delay = F32(p + 8);
  t.duration = F32(p + 12);
  t.elapsed = F32(p + 16);
  t.kind = ItemI32(p + 20);
  t.curve = ItemI32(p + 24);
  t.reverse = ItemI32(p + 28);
  for (int k = 0; k < 4; ++k) t.p[k] = F32(p + 32 + 4 * k);
  // This only warns; the track is still returned. A duration of 0 marks an inactive track, so its
  // other fields are not checked.
  if (t.duration != 0.0f && (t.kind < 1 || t.kind > 4 || t.curve < 0 || t.curve > 22)) {
    LogPrintf("Title: AnimTrack warning: id(%d) kind(%d) curve(%d) has no effect.", t.id, t.kind, t.curve);
  }
  return t;
}

CTitleItem::~CTitleItem() {
  // The item owns its textures; copying is deleted so that no two items release the same one.
  for (D3DTexture*& texture : textures) D3DTexture::ReleaseSlot(&texture);
}

TitleScreenPlacement CurrentTitlePlacement() {
  TitleScreenPlacement placement;
  // An unset or negative scale would shrink the buttons to nothing or turn them inside out.
  placement.scale = g_SceneScreenScale > 0.0f ? static_cast<double>(g_SceneScreenScale) : 1.0;
  placement.left = g_SceneGameArea.left;
  placement.top = g_SceneGameArea.top;
  return placement;
}

// Null puts the normal loader back.
void SetTitleImageLoader(TitleImageLoader loader) { imageLoader = loader ? loader : LoadTitleImage; }

void InitTitleItems() {
  ReleaseTitleProcess();
  ClearTitleItems();
  // A new object also resets the indices, latches and cursor, which ClearTitleItems alone would
  // leave.
  TitleItemsState = std::make_unique<CTitleItems>();
}

void BeginAddTitleItem() {
  // The buttons are only marked here, so they stay in the list while their replacements load.
  if (TitleItemsState) TitleItemsState->kept = static_cast<uint32_t>(TitleItemsState->items.size());
}

bool AddTitleItems(const char* item_file, const char* anim_file) {
  if (!TitleItemsState) return false;
  CTitleItems& list = *TitleItemsState;
  std::vector<uint8_t> items;
  if (!ReadTitleDataFile(item_file, &items) || items.empty()) return false;
  std::vector<TitleAnimTrack> tracks;
  // A missing animation file just means no tracks, but one that exists and is empty or unreadable
  // fails the call.
  if (anim_file && anim_file[0] != '\0' && TitleDataFileExists(anim_file)) {
    std::vector<uint8_t> anim;
    if (!ReadTitleDataFile(anim_file, &anim) || anim.empty()) return false;
    for (size_t offset = 0; offset + kTitleAnimTrackSize <= anim.size(); offset += kTitleAnimTrackSize) {
      tracks.push_back(ReadTitleAnimTrack(anim.data() + offset));
    }
  }
  const int32_t page = CurrentTitlePage();
  for (size_t offset = 0; offset + kTitleItemRecordSize <= items.size(); offset += kTitleItemRecordSize) {
    const TitleItemRecord record = ReadTitleItemRecord(items.data() + offset);
    // Filter 3 keeps the record for page 3, -3 for all pages but 3, and 0 for all. Without a page
    // (-1) positive filters drop their record and negative ones keep it.
    if (record.page_filter > 0 && record.page_filter != page) continue;
    if (record.page_filter < 0 && record.page_filter == -page) continue;
    const bool by_rows = record.order == 1;
    const int32_t outer = by_rows ? record.rows : record.columns;
    const int32_t inner = by_rows ? record.columns : record.rows;
    int32_t left = record.left_result;
    int32_t right = record.right_result;
    // The left result doubles as the index of the first flag item. On page 0 there is none, so a
    // record with a flag filter shows no cells there.
    int32_t flag = page == 0 ? -1 : record.left_result;
    int32_t visited = 0;
    if (static_cast<int64_t>(record.cell_limit) > kMaxCellsPerRecord) {
      LogPrintf("Title: AddItem warning: id(%d) cell limit %d lowered to %d.", record.id, record.cell_limit,
                kMaxCellsPerRecord);
    }
    // A limit of zero or less yields no cells.
    const int32_t limit = std::min(record.cell_limit, kMaxCellsPerRecord);
    // Once the limit is reached no later position is visited, so the loops can stop; a row
    // without cells counts against the limit too, or an empty record could spin for 2^31 rows.
    for (int32_t o = 0; o < outer && o < limit && visited < limit; ++o) {
      for (int32_t i = 0; i < inner; ++i) {
        if (visited >= limit) break;
        // Hidden cells count as well: the limit is on grid positions, not on buttons made.
        ++visited;
        int32_t row = 0;
        int32_t column = 0;
        // With 3 columns and 2 rows the second cell is row 0, column 1 in order 1, and row 1,
        // column 0 in order 2. Values outside 1 to 3 put all cells at the grid's origin.
        switch (record.order) {
          case 1: row = o; column = i; break;
          case 2: row = i; column = o; break;
          case 3: row = column = std::max(o, i); break;
          default: break;
        }
        bool shown = true;
        int32_t flag_index = -1;
        if (record.flag_filter != -1) {
          // The masked filter lies in 0 to 255, so it can't match the -1 of an invalid or
          // placeholder item; such cells stay hidden.
          shown = FlagState(flag) == static_cast<int>(static_cast<uint32_t>(record.flag_filter) & 0xFF);
          flag_index = flag;
          if (flag != -1) ++flag;  // like the results, "none" does not count
        }
        // A missing image ends the whole call, but cells added before it stay in the list.
        if (shown && !AddCell(list, record, row, column, left, right, flag_index, tracks)) return false;
        // Counts on for hidden cells too, so a result belongs to a position: starting at 10, the
        // third cell gets 12 even if the second is hidden. -1 stays "none".
        if (left != -1) ++left;
        if (right != -1) ++right;
      }
    }
  }
  return true;
}

namespace {

// "item%02d.dat" with 7 gives "item07.dat"; "item%s.dat" comes back as it is. A name without any
// conversion is fine and ignores the number.
std::string FormatTitleFileName(const char* format, int32_t number) {
  // The scripts' names are printf formats with the number as their one argument. Only one
  // integer conversion (flags, width and precision allowed) and "%%" are taken: any other
  // conversion would read an argument that is not there, so such a name is used unchanged.
  int conversions = 0;
  bool usable = true;
  for (const char* p = format; *p && usable; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    // The end of the string is tested first because strchr would also find the terminating zero. A
    // second conversion raises the count to 2 and makes the name unusable.
    usable = *p && std::strchr("diouxXc", *p) && ++conversions == 1;
    // Without this the loop's own increment would step past the terminator.
    if (!*p) break;
  }
  char name[260];
  if (usable) {
    std::snprintf(name, sizeof name, format, number);
  } else {
    std::snprintf(name, sizeof name, "%s", format);
  }
  return name;
}

}  // namespace

// Neither name may be null, although AddTitleItems itself accepts a null animation name; pass an
// empty one for no tracks.
bool AddTitleItemFiles(const char* item_file, int32_t number, const char* anim_file) {
  // Each name holds at most 259 bytes, formatted or not.
  const std::string item_name =
      number >= 0 ? FormatTitleFileName(item_file, number) : std::string(item_file).substr(0, 259);
  const std::string anim_name =
      number >= 0 ? FormatTitleFileName(anim_file, number) : std::string(anim_file).substr(0, 259);
  if (!TitleItemsState) return false;
  if (!AddTitleItems(item_name.c_str(), anim_name.c_str())) {
    LogWriteA("Title: AddItem error.\r\n");
    return false;
  }
  return true;
}

void EndAddTitleItem() {
  if (!TitleItemsState) return;
  CTitleItems& list = *TitleItemsState;
  // With 12 marked and 20 now present the first 12 go. If nothing was added the old buttons stay,
  // so a failed load doesn't empty the screen.
  if (list.kept != 0 && list.kept < list.items.size()) {
    list.items.erase(list.items.begin(), list.items.begin() + list.kept);
  }
  list.kept = 0;
  BuildCursorCells();
  // Erasing from the front shifts the positions, so old indices would name other buttons.
  list.ResetIndices();
  RemoveTitleBalloon();
}

void InitMouse() {
  if (TitleItemsState) TitleItemsState->ResetIndices();
}

void ClearTitleItems() {
  if (TitleItemsState) TitleItemsState->items.clear();
}

int32_t HitTestTitleItems(win::POINT point) {
  if (!TitleItemsState) return -1;
  const auto& items = TitleItemsState->items;
  // Searched from the back, so where buttons overlap the one added last wins, whatever its layer.
  for (size_t i = items.size(); i-- > 0;) {
    if (ItemInRect(items[i]->rect, point)) return static_cast<int32_t>(i);
  }
  return -1;
}

void UpdateTitleHover(win::POINT point) {
  if (!TitleItemsState) return;
  CTitleItems& list = *TitleItemsState;
  int32_t hover = -1;
  // While a button is held no other can be hovered: moving off it gives -1, moving back restores
  // it.
  if (list.press == -1) {
    hover = HitTestTitleItems(point);
  } else if (list.valid(list.press) && ItemInRect(list.items[static_cast<size_t>(list.press)]->rect, point)) {
    hover = list.press;
  }
  if (hover != list.hover) {
    list.hover = hover;
    // Restarted on a change only, so a resting mouse keeps collecting time towards its balloon.
    list.hover_time = 0.0;
    RemoveTitleBalloon();
  }
}

bool IsHoverClickable() {
  if (!TitleItemsState || !TitleItemsState->valid(TitleItemsState->hover)) return false;
  return TitleItemsState->items[static_cast<size_t>(TitleItemsState->hover)]->left_result != -1;
}

void SetTitleMode(int32_t mode) {
  if (mode >= kMaxTitleModes) {
    LogPrintf("Title: SetTitleMode error: mode %d is not below %d.", mode, kMaxTitleModes);
    return;
  }
  TitleMode = mode;
}

int32_t CurrentTitlePage() {
  // A mode with no stored page yet also reads as -1.
  if (TitleMode < 0 || static_cast<size_t>(TitleMode) >= TitlePages.size()) return -1;
  return TitlePages[static_cast<size_t>(TitleMode)];
}

void StoreTitlePage(int32_t page) {
  if (TitleMode < 0) return;
  // Modes skipped by the growth start at page 0.
  if (TitlePages.size() < static_cast<size_t>(TitleMode) + 1) TitlePages.resize(static_cast<size_t>(TitleMode) + 1, 0);
  TitlePages[static_cast<size_t>(TitleMode)] = page;
}

void StepTitlePage(int32_t delta) {
  if (TitleMode < 0 || static_cast<size_t>(TitleMode) >= TitlePageMax.size()) return;
  const int32_t maximum = TitlePageMax[static_cast<size_t>(TitleMode)];
  if (maximum == -1) return;
  const int32_t next = CurrentTitlePage() + delta;
  // Pages run from 1 to the maximum and wrap: with 5 pages, 5 + 1 gives 1 and 1 - 1 gives 5.
  StoreTitlePage(next <= 0 ? maximum : next > maximum ? 1 : next);
}

void SetTitlePageMax(int32_t count) {
  if (TitleMode < 0) return;
  // Modes skipped by the growth get -1, which StepTitlePage treats as no paging.
  if (TitlePageMax.size() < static_cast<size_t>(TitleMode) + 1) TitlePageMax.resize(static_cast<size_t>(TitleMode) + 1, -1);
  TitlePageMax[static_cast<size_t>(TitleMode)] = count;
}

bool LoadTitlePageData(const char* name) {
  std::vector<uint8_t> bytes;
  if (!ReadTitleDataFile(name, &bytes) || bytes.size() < 4) {
    LogWriteA("Title: LoadPage error.\r\n");
    return false;
  }
  const size_t count = bytes.size() / 4;
  // The table only grows, so modes past the end of the file keep their maximum.
  if (TitlePageMax.size() < count) TitlePageMax.resize(count, -1);
  for (size_t i = 0; i < count; ++i) TitlePageMax[i] = ItemI32(bytes.data() + 4 * i);
  // No mode is active after a load; SetTitleMode has to follow before pages can be stored or
  // stepped.
  TitleMode = -1;
  return true;
}
