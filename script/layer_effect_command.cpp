/*
 * Builds animation pages from effect arguments and collects them until a type-0 call gives them to
 * a layer or sprite. RunLayerEffect sends any other type through MakeEffectPage into one static
 * buffer shared by all calls, so the order of calls is the order of the pages. ApplyBuffer empties
 * that buffer even when no target is found.
 */
#include "script/layer_effect_command.h"

#include <cmath>
#include <cstring>
#include <string>

#include "device/sound/sound_volume.h"
#include "device/sprite/layer_pages.h"
#include "device/sprite/scene_layers.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"

namespace {

// The page's value slots are integers, so a float travels as its raw bit pattern: 1.0 becomes
// 0x3F800000.
uint32_t Bits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

uint32_t Trunc(double value) {
  // Written as a negation so that NaN fails as well; converting such values to int32 would be
  // undefined.
  if (!(std::fabs(value) < 2147483648.0)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

int SoundEffectLevel() {
  const auto& settings = velkor::sound::volume_settings();
  return settings.sound_level ? settings.sound_level() : 10000;
}

void ApplyBuffer(const LayerEffectArgs& args) {
  std::vector<AnimePage>& buffer = LayerEffectBuffer();
  const std::string target = *args.text ? args.text : g_LastLayerName;
  // Below 1 gives mode 0, 2.7 gives 2, and 3 or more gives 3, for which no target is looked up and
  // the pages are simply dropped.
  const int mode = args.x >= 1.0 ? (args.x < 3.0 ? static_cast<int>(args.x) : 3) : 0;
  LayerEntry* entry = mode <= 2 ? FindLayerEntry(target.c_str()) : nullptr;
  int keep = 1;
  if (entry && entry->layer) {
    SetLayerAnimePages(*entry->layer, buffer, mode);
    keep = RunLayerPages(*entry->layer, 0.0);
  } else if (entry && entry->sprite) {
    SpliceAnimePages(entry->sprite->pages, buffer, mode);
    keep = RunSpritePages(*entry->sprite, 0.0);
  }
  buffer.clear();
  // A zero from running the pages means that the target is to be removed.
  if (!keep) ClearLayers(target.c_str());
}

AnimePage MakeEffectPage(const LayerEffectArgs& args) {
  const double time = IsSystemFlagSet(kAdvEffectEnableFlag) && args.time != 1000.0 ? args.time : 0.0;
  const float s = g_SceneScreenScale;
  AnimePage page;
  page.type = args.type;
  // A negative time keeps its length but not the second flag: -0.5 gives flags 1 and a duration of
  // 0.5.
  page.flags = time > 0.0 ? 3 : 1;
  page.duration = std::fabs(time);
  page.ease = args.ease == 1000 ? 0 : args.ease;
  switch (args.type) {
    case 1:
    case 3:
      // Positions are fractions of a 1280 by 720 screen: x 0.5 at scale 1.5 gives 960. Type 2 adds
      // the screen offset as well.
      page.value1 = Bits(static_cast<float>(args.x * 1280.0 * s));
      page.value2 = Bits(static_cast<float>(args.y * 720.0 * s));
      break;
    case 2:
      page.value1 = Bits(static_cast<float>(args.x * 1280.0 * s + g_SceneScreenOffsetX));
      page.value2 = Bits(static_cast<float>(args.y * 720.0 * s + g_SceneScreenOffsetY));
      break;
    case 4:
      page.value1 = Trunc(args.x * 255.0);
      break;
    case 5:
    case 14:
      page.value1 = Bits(static_cast<float>(args.x));
      page.value2 = Bits(static_cast<float>(args.y));
      break;
    case 6:
      page.value1 = Bits(static_cast<float>(args.x * 360.0));
      break;
    case 8:
      page.value1 = Bits(static_cast<float>(args.x * s));
      page.value2 = Bits(static_cast<float>(args.y * s));
      break;
    case 9:
      page.value1 = Trunc(args.x);
      page.value2 = Trunc(args.y);
      break;
    case 11:
      page.value1 = Trunc(args.x);
      page.text = args.text;
      break;
    case 12:
    case 17:
    case 18:
      page.text = args.text;
      break;
    case 13:
      page.value1 = Trunc(args.x);
      break;
    case 15:
      // The argument is a percentage of the attenuated level: 50 of 8000 gives 4000. The product
      // is formed in 64 bits so that it cannot overflow.
      page.value1 = static_cast<uint32_t>(static_cast<int32_t>(
          static_cast<int64_t>(AttenuateVolume(SoundEffectLevel())) * static_cast<int32_t>(Trunc(args.x)) / 100));
      page.text = args.text;
      break;
    case 16:
      // Packs the colour as ARGB; alpha needs no mask because the shift drops its higher bits.
      page.value1 = static_cast<uint32_t>(args.a) << 24 | (static_cast<uint32_t>(args.r) & 0xFF) << 16 |
                    (static_cast<uint32_t>(args.g) & 0xFF) << 8 | (static_cast<uint32_t>(args.b) & 0xFF);
      break;
    default:
      break;
  }
  if (g_ScenarioModes.restoring && !IsSystemFlagSet(kCancelLoadSkip)) g_RequestedTimeTotal += page.duration;
  return page;
}

}  // namespace

std::vector<AnimePage>& LayerEffectBuffer() {
  static std::vector<AnimePage> buffer;
  return buffer;
}

void RunLayerEffect(const LayerEffectArgs& args) {
  if (args.type == 0) {
    ApplyBuffer(args);
    return;
  }
  LayerEffectBuffer().push_back(MakeEffectPage(args));
}
