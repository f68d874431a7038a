/*
 * Plays a staff roll from fixed-size records. BeginStaffroll creates the process and one roll;
 * loading turns each entry's height on the strip into start and end times on the roll clock, so
 * drawing needs no scroll position, just the current time. Each frame update() adds to the clock
 * and handles the keys, while draw() shows the due entries and sets StaffFinished. A later
 * update() reads that flag, starts the fade and, once it is complete, captures the screen and
 * releases the process.
 */
#include "script/title/staff_roll.h"

#include <cfloat>
#include <cstring>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sound/music_player.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "device/text/d3d_font.h"
#include "platform/win/key_state.h"
#include "platform/win/virtual_keys.h"
#include "scene/links/scene_links.h"
#include "script/title/title_data_file.h"
#include "script/title/title_draw.h"
#include "script/title/title_items.h"
#include "vlib/log.h"
#include "vlib/registry_settings.h"
#include "vlib/files/resource_names.h"

std::list<std::unique_ptr<CStaffRoll>> StaffRolls;
CStaffProcess* StaffProcess = nullptr;
double StaffFadeTime = DBL_MAX;
uint8_t StaffFinished = 0;
uint8_t StaffDarkScreen = 0;
uint32_t StaffRollSkip = 0;

namespace {

constexpr double kBaseHeight = 720.0;  // the strip's travel is twice the base screen height
constexpr int kFontHeights[5] = {60, 48, 28, 20, 16};
constexpr uint32_t kFontCaches[5] = {256, 256, 256, 128, 128};

StaffMusicClock MusicPlayerClock() {
  MusicPlayer& player = GetMusicPlayer();
  StaffMusicClock clock;
  clock.playing = player.exists() && player.running() && !player.paused();
  clock.ms = clock.playing ? player.Elapsed() : 0;
  return clock;
}

StaffKeys HeldKeys() {
  namespace win = platform::win;
  StaffKeys keys;
  keys.ctrl = (win::GetAsyncKeyState(win::VK_CONTROL) & 0x8000) != 0;
  keys.skip = (win::GetAsyncKeyState(win::VK_ESCAPE) & 0x8000) != 0 ||
              (win::GetAsyncKeyState(win::VK_RBUTTON) & 0x8000) != 0;
  return keys;
}

StaffMusicClockSource musicClock = MusicPlayerClock;
StaffKeys (*keyReader)() = HeldKeys;

// Assembles the value byte by byte, lowest first: records are 265 bytes long, so their fields are
// not aligned for a direct int32_t read. The top byte is made unsigned so that its shift cannot
// overflow into the sign.
int32_t StaffRollI32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

double StaffRollScale() { return CurrentTitlePlacement().scale; }

D3DFont::SDescription DefaultFont() {
  const auto& shell = velkor::scene_links::shell();
  if (shell.default_font) return shell.default_font();
  D3DFont::SDescription description{};
  return description;
}

int32_t TextWidth(D3DFont* font, const std::string& text) {
  TextSize size;
  if (FAILED(font->GetTextExtent(&size, text.data(), text.data() + text.size(), 0, nullptr, nullptr))) return 0;
  return size.cx;
}

IDirect3DDevice9Ex* StaffRollDevice() {
  return g_D3DApplication && g_D3DApplication->device ? g_D3DApplication->device.get() : nullptr;
}

void ReadStaffSkip() {
  uint32_t value = 0;
  // While the stored value is absent or 0, skipping stays off for this roll and 1 is written, so
  // that later rolls can be skipped.
  if (!ReadSetting(L"main", kUserSettingsRoot, "StaffSkip", &value, sizeof value, nullptr)) value = 0;
  StaffRollSkip = value;
  if (value == 0) {
    const uint32_t one = 1;
    WriteSetting(L"main", kUserSettingsRoot, "StaffSkip", REG_DWORD, &one, sizeof one);
  }
}

}  // namespace

void SetStaffMusicClock(StaffMusicClockSource source) { musicClock = source ? source : MusicPlayerClock; }
void SetStaffKeyReader(StaffKeys (*reader)()) { keyReader = reader ? reader : HeldKeys; }

// Measures the line heights at once, because LoadBytes builds the whole timetable from them. A
// font that could not be made keeps height 0, and its lines take no room on the strip.
CStaffRoll::CStaffRoll() : end_time(DBL_MAX) {
  music_origin = musicClock().ms;
  const double s = StaffRollScale();
  D3DFont::SDescription description = DefaultFont();
  for (int i = 0; i < 5; ++i) {
    description.logFont.lfHeight = static_cast<int32_t>(s * kFontHeights[i]);
    if (FAILED(CreateD3DFont(&description, &fonts[i], kFontCaches[i]))) fonts[i] = nullptr;
    if (fonts[i]) {
      const int cell = fonts[i]->shared ? fonts[i]->shared->cellHeight : 0;
      line_height[i] = cell > 0 ? cell : description.logFont.lfHeight;
    }
  }
}

CStaffRoll::~CStaffRoll() {
  for (D3DFont*& font : fonts) {
    if (font) font->Release();
    font = nullptr;
  }
  for (auto* images : {&pending_images, &shown_images}) {
    // Splicing moves an image between these lists without copying it, so each texture sits in one
    // of them and is released once.
    for (StaffRollImage& image : *images) D3DTexture::ReleaseSlot(&image.texture);
  }
}

double CStaffRoll::Clock() const {
  // A song that stopped or restarted reads below the origin: the roll holds still then.
  const int64_t music = static_cast<int64_t>(musicClock().ms) - music_origin;
  // With origin 5000, a song at 8000 ms and 200 ms of extra time this gives 3200.
  const double clock = static_cast<double>(music > 0 ? music : 0) + extra_time;
  return clock < end_time ? clock : end_time;
}

bool CStaffRoll::Load(const char* name) {
  std::vector<uint8_t> bytes;
  if (!ReadTitleDataFile(name, &bytes)) bytes.clear();
  return LoadBytes(bytes.data(), bytes.size());
}

bool CStaffRoll::LoadBytes(const uint8_t* bytes, size_t size) {
  if (size == 0 || size % kStaffRollRecordSize != 0) {
    LogPrintf("SSRData load error(size:%lu %lu)", static_cast<unsigned long>(size),
              static_cast<unsigned long>(kStaffRollRecordSize));
    return false;
  }
  const size_t count = size / kStaffRollRecordSize;
  const double s = StaffRollScale();
  const int32_t L = g_SceneGameArea.left;
  const int32_t R = g_SceneGameArea.right;
  const int32_t margin = static_cast<int32_t>(s * 10.0);
  const double travel = 2.0 * kBaseHeight;

  // First pass: T becomes the full height of the strip up to command 101. It has to be known
  // before any time can be worked out, since the times below are fractions of it.
  double T = 0.0;
  bool has_end = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes + i * kStaffRollRecordSize;
    const int32_t command = StaffRollI32(record);
    if (command >= 10 && command <= 14) T += line_height[command - 10];
    if (command == 100 || command == 101) T += static_cast<float>(StaffRollI32(record + 4)) * static_cast<float>(s);
    if (command == 101) {
      has_end = true;
      break;
    }
  }
  if (!(T > 0.0)) {
    LogPrintf("font time error(%f - %f)", 0.0, T);
    return false;
  }

  double y = 0.0;
  double t0 = 0.0;
  double D = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes + i * kStaffRollRecordSize;
    const int32_t command = StaffRollI32(record);
    const int32_t value = StaffRollI32(record + 4);
    const char align = static_cast<char>(record[8]);
    const std::string text = FixedFieldText(record + 9, 256);
    if (command == 0) {
      // Song time is turned into roll time by taking off the origin. This record and command 1
      // must come before the entries, which use t0 and D as they stand.
      t0 = static_cast<double>(value) - music_origin;
    } else if (command == 1) {
      D = value;
      // A start already past is cut off the duration, so the end does not shift: start 2000 with
      // origin 5000 gives t0 -3000, and a duration of 60000 becomes 57000 counted from 0.
      if (t0 < 0.0) {
        D += t0;
        t0 = 0.0;
      }
    } else if (command >= 10 && command <= 14) {
      const int f = command - 10;
      StaffRollLine line;
      // With t0 0, D 60000, T 7200 and y 720 the line runs from 6000 to 18000 ms: the time the
      // strip needs to reach y, then the time for 1440 units more.
      line.start = t0 + D * y / T;
      line.end = t0 + D * (y + travel) / T;
      line.font = f;
      line.text = text;
      if (fonts[f]) {
        const int32_t w = TextWidth(fonts[f], text);
        if (align == 'C') {
          line.x = (R - L - w) / 2 + L;
        } else if (align == 'L') {
          line.x = L + margin;
        } else if (align == 'R') {
          line.x = R - w - margin;
        } else {
          LogPrintf("font pos err(%c)", align);
        }
      }
      pending_lines.push_back(line);
      y += line_height[f];
    } else if (command >= 20 && command <= 25) {
      const char* path = GetResourcePathA(17, text.c_str());
      D3DTexture* texture = nullptr;
      if (!path || FAILED(LoadTexture(path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture)) || !texture) {
        LogPrintf("staffroll visual load error(%s)", text.c_str());
        continue;
      }
      StaffRollImage image;
      image.command = command;
      image.texture = texture;
      const int32_t w = static_cast<int32_t>(texture->imageWidth * s);
      switch (command) {
        case 20: case 23: image.x = (R - w - L) / 2 + L; break;
        case 21: image.x = L + margin; break;
        case 24: image.x = L; break;
        case 22: image.x = R - w - margin; break;
        default: image.x = R - w; break;
      }
      image.start = t0 + D * y / T;
      // 20 to 22 scroll with the strip like a line; 23 to 25 stand still and have no end until a
      // command 26 names the same file.
      if (command <= 22) {
        image.end = t0 + D * (y + travel) / T;
      } else {
        image.fade_in = value;
        image.end = DBL_MAX;
      }
      pending_images.push_back(image);
    } else if (command == 26) {
      const char* path = GetResourcePathA(17, text.c_str());
      // Searches the pictures read so far, so command 26 has to follow its picture's record. The
      // strip height reached here sets the end time, and value is the length of the fade-out in
      // ms.
      for (StaffRollImage& image : pending_images) {
        if (image.command < 23 || !path || !image.texture || !image.texture->fileName ||
            *image.texture->fileName != path)
          continue;
        image.end = t0 + D * y / T;
        image.fade_out = value;
        break;
      }
    } else if (command == 100 || command == 101) {
      y += static_cast<float>(value) * static_cast<float>(s);
      if (command == 101) {
        // An exact comparison works because both passes add the same values in the same order.
        if (y != T) LogPrintf("font time error(%f - %f)", y, T);
        // Ends in time with the music even when the strip's height does not match.
        end_time = t0 + D;
      }
    } else {
      LogWriteA("EndingData Error!\r\n");
    }
  }
  if (!has_end) end_time = t0 + D;
  return true;
}

// Only the list fronts are tested, so an entry waits behind one that is not yet due. Moving before
// dropping means that an entry whose whole span was jumped over can go without being drawn.
void CStaffRoll::Advance(double now) {
  while (!pending_images.empty() && pending_images.front().start <= now) {
    shown_images.splice(shown_images.end(), pending_images, pending_images.begin());
  }
  while (!shown_images.empty() && shown_images.front().end <= now) {
    D3DTexture::ReleaseSlot(&shown_images.front().texture);
    shown_images.pop_front();
  }
  while (!pending_lines.empty() && pending_lines.front().start <= now) {
    shown_lines.splice(shown_lines.end(), pending_lines, pending_lines.begin());
  }
  while (!shown_lines.empty() && shown_lines.front().end <= now) shown_lines.pop_front();
}

bool CStaffRoll::Draw() {
  const double n = Clock();
  Advance(n);
  const double s = StaffRollScale();
  const double H = kBaseHeight;
  for (StaffRollImage& image : shown_images) {
    D3DTexture* texture = image.texture;
    const float w = static_cast<float>(texture->imageWidth * s);
    const float h = static_cast<float>(texture->imageHeight * s);
    if (image.command <= 22) {
      // At the start the fraction is 1 and y is 720, the lower edge; at the end it is 0 and y is
      // -720. For a span of 6000 to 18000, clock 12000 gives 0.5, so y is 0.
      const float y = static_cast<float>((n - image.end) / (image.start - image.end) * 2.0 * H - H);
      const float dest[4] = {static_cast<float>(image.x), y, image.x + w, y + h};
      texture->Draw(dest, nullptr, 0xFFFFFFFF, 0.0f);
    } else {
      double alpha = 255.0;
      // With fade_in 500, a clock 250 ms after the start gives 127.5, cut to 127. A picture
      // without a command 26 keeps its end at DBL_MAX and so never enters the second branch.
      if (n - image.start < image.fade_in) {
        alpha = (n - image.start) / image.fade_in * 255.0;
      } else if (image.end - n < image.fade_out) {
        alpha = (image.end - n) / image.fade_out * 255.0;
      }
      const auto top = static_cast<float>(g_SceneGameArea.top);
      const float dest[4] = {image.x + 1.0f, top + 1.0f, image.x + w - 1.0f, top + h - 1.0f};
      const float src[4] = {1.0f, 1.0f, texture->imageWidth - 1.0f, texture->imageHeight - 1.0f};
      texture->Draw(dest, src, static_cast<uint32_t>(static_cast<int32_t>(alpha)) << 24 | 0xFFFFFF, 0.0f);
    }
  }
  const D3DCOLOR text_colour = StaffDarkScreen ? 0xFFFFFFFF : 0xFF000000;
  for (const StaffRollLine& line : shown_lines) {
    const double y = (n - line.end) / (line.start - line.end) * 2.0 * H - H;
    D3DFont* font = fonts[line.font];
    if (y < -100.0 * s || !font) continue;
    const auto ty = static_cast<float>(static_cast<int32_t>(y));
    const char* begin = line.text.data();
    const char* end = begin + line.text.size();
    font->defaultColor = 0xFF808080;
    font->pendingColor = 0;
    font->Draw(static_cast<float>(line.x + 1), ty + 1.0f, begin, end);
    font->defaultColor = text_colour;
    font->pendingColor = 0;
    font->Draw(static_cast<float>(line.x), ty, begin, end);
  }
  return end_time <= n;
}

CStaffProcess::CStaffProcess() : CProcess("Staffroll") {}

CStaffProcess::~CStaffProcess() {
  ClearStaffRolls();
  StaffFinished = 0;
  StaffFadeTime = DBL_MAX;
  if (StaffProcess == this) StaffProcess = nullptr;
}

bool CStaffProcess::update(double dt) {
  const StaffKeys keys = keyReader();
  const bool fast = StaffRollSkip != 0 && keys.ctrl;
  const bool skip = StaffRollSkip != 0 && keys.skip;
  const bool playing = musicClock().playing;
  for (auto& roll : StaffRolls) {
    // Without a song the roll follows real time, so it cannot stand still for ever.
    if (playing) {
      // The song already carries the clock, so without Ctrl this adds next to nothing; with Ctrl a
      // frame of 0.016 s adds 160 ms.
      roll->extra_time += fast ? 10000.0 * dt : dt;
    } else {
      roll->extra_time += (fast ? 10.0 : 1.0) * 1000.0 * dt;
    }
  }
  if (StaffFadeTime == DBL_MAX) {
    // StaffFinished comes from the last draw(). Once the fade has begun, letting go of the key
    // does not stop it.
    if (!skip && !StaffFinished) return true;
    StaffFadeTime = 0.0;
  }
  StaffFadeTime += fast ? 10.0 * dt : dt;
  if (StaffFadeTime >= 4.0) {
    // The capture is made before the process goes. Release() may destroy this object, so no member
    // may be used after it.
    CreateCaptureLayer(nullptr, nullptr, 1.0f, 0);
    if (StaffProcess == this) StaffProcess = nullptr;
    Release();
  }
  return true;
}

bool CStaffProcess::draw() {
  const D3DCOLOR background = StaffDarkScreen ? 0xFF000000 : 0xFFFFFFFF;
  if (IDirect3DDevice9Ex* device = StaffRollDevice()) {
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_FOGENABLE, 0);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_SPECULARENABLE, 0);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    SetTitleTextureStage(device);
    D3DVIEWPORT9 previous{};
    device->GetViewport(&previous);
    D3DVIEWPORT9 base{0, 0, 1280, 720, 0.0f, 1.0f};
    device->SetViewport(&base);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetViewport(&previous);
    D3D_ColorFill(nullptr, background);
  }
  // Starts from finished and lets any running roll veto it. With no rolls, as after a failed load,
  // the flag stays 1 and the process fades out by itself.
  StaffFinished = 1;
  for (auto& roll : StaffRolls) {
    if (!roll->Draw()) StaffFinished = 0;
  }
  if (StaffFadeTime != DBL_MAX && StaffRollDevice()) D3D_ColorFill(nullptr, StaffFadeColour());
  // Placed after the loop, which would otherwise clear the flag again.
  if (StaffRollSkip != 0 && keyReader().skip) StaffFinished = 1;
  return true;
}

bool CStaffProcess::hook(HWND, uint32_t, uintptr_t, intptr_t) { return true; }

void ClearStaffRolls() { StaffRolls.clear(); }

uint32_t StaffFadeColour() {
  const uint32_t background = StaffDarkScreen ? 0x000000 : 0xFFFFFF;
  if (StaffFadeTime == DBL_MAX) return background;
  // Two seconds in, 2 * 255 * 0.25 gives alpha 127; the last frame can pass 4 s, hence the upper
  // limit.
  const auto alpha = static_cast<int32_t>(StaffFadeTime * 255.0 * 0.25);
  return static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24 | background;
}

bool BeginStaffroll(const char* name, bool dark) {
  StaffProcess = new CStaffProcess();  // owned by its reference count
  StaffFinished = 0;
  StaffFadeTime = DBL_MAX;
  StaffDarkScreen = dark ? 1 : 0;
  ClearStaffRolls();
  ReadStaffSkip();
  // The constructor notes the music position here, so time spent loading the file already counts
  // on the roll clock.
  auto roll = std::make_unique<CStaffRoll>();
  if (!roll->Load(name)) {
    LogWriteA("staffroll begin error(new CStaffRoll)\r\n");
    return false;
  }
  StaffRolls.push_back(std::move(roll));
  return true;
}
