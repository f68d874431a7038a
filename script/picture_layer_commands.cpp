/*
 * Turns the arguments of a layer command into a colour layer when no file is given, or else into a
 * picture layer. A file starting with "#" goes on as a source name, without the picture name
 * lookup and check. Width and height are pixel sizes for a colour layer but repeat counts for a
 * picture.
 */
#include "script/picture_layer_commands.h"

#include <cmath>
#include <cstring>
#include <string>

#include "device/graphics/resources/image_cache.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "script/data_name_check.h"
#include "script/layer_patch_commands.h"
#include "script/title/title_flags.h"
#include "vlib/log.h"

namespace {

// The negated test also sends NaN to the fallback; values too large for int32_t are capped before
// the cast.
int32_t Size(double value, int32_t fallback) {
  if (!(value >= 0.0)) return fallback;
  return value < 2147483647.0 ? static_cast<int32_t>(value) : 2147483647;
}

}  // namespace

void RunLayerCommand(const PictureLayerArgs& args) {
  const bool named = args.name && *args.name;
  const std::string name = named ? args.name : "BG";
  // Without a given priority, a named layer gets 1 and the unnamed "BG" gets 0.
  const int32_t priority = args.priority >= 0 ? args.priority : (named ? 1 : 0);
  const char* file = args.file ? args.file : "";
  g_LastLayerName = name;
  if (*file == '\0') {
    const uint32_t argb = (static_cast<uint32_t>(args.a) & 0xFF) << 24 | (static_cast<uint32_t>(args.r) & 0xFF) << 16 |
                          (static_cast<uint32_t>(args.g) & 0xFF) << 8 | (static_cast<uint32_t>(args.b) & 0xFF);
    CreateColorLayer(name.c_str(), argb, priority, Size(args.width, 1280), Size(args.height, 720));
    return;
  }
  std::string image = file;
  const bool fromVisual = file[0] != '#';
  if (fromVisual) {
    Title::SetMeFlag(file, true);
    image = ScriptPictureName(file);
    if (!IsDataName("_layer", image.c_str())) return;
  } else if (image == "#") {
    image = "#BG";
  }
  const float repeatX = args.width >= 0.0 ? static_cast<float>(args.width) : 1.0f;
  const float repeatY = args.height >= 0.0 ? static_cast<float>(args.height) : 1.0f;
  // The bypass holds for this one creation; the previous value is put back, not simply 0.
  const uint8_t bypass = g_ImageCacheBypass;
  g_ImageCacheBypass = 1;
  CreateImageLayer(name.c_str(), 0, image.c_str(), priority, repeatX, repeatY, fromVisual);
  g_ImageCacheBypass = bypass;
}

void RunLive2DLayerCommand(const char* file, const char* name) {
  if (file && file[0] != '#') Title::SetMeFlag(file, true);
  LogPrintf("%s", "エラー：Live2がリンクされていないため _l2d_layer は未実装です。");
  g_LastLayerName = name && *name ? name : "BG";
}
