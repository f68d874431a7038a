// The field directives after "@title", by group.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "model/extension/field_extend.h"
#include "platform/gfx/math/d3dx_math.h"

namespace {

using velkor::field::kDegreesToRadians;

constexpr const char* kBadDirective = "拡張データの記述が間違ってます。%s";
constexpr float kFullTurn = 6.2831855f;

constexpr STextKeyword kBackgroundForms[] = {{"flat", 0}, {"pipe", 1}, {"sphere", 2}, {"landscape", 3}};

// Packs three channels into ARGB with full alpha. Only the low eight bits of a channel are kept,
// so they cannot spill into a neighbour: 255, 128, 0 gives 0xFFFF8000.
uint32_t OpaqueColour(const int32_t rgb[3]) {
  return 0xFF000000u | (static_cast<uint32_t>(rgb[0]) & 0xFF) << 16 | (static_cast<uint32_t>(rgb[1]) & 0xFF) << 8 |
         (static_cast<uint32_t>(rgb[2]) & 0xFF);
}

// Maps 0 to 255 onto 0.0 to 1.0 with alpha 1. Unlike OpaqueColour nothing is masked, so 510 gives
// 2.0.
D3DCOLORVALUE ColourValue(const int32_t rgb[3]) {
  return D3DCOLORVALUE{static_cast<float>(rgb[0]) / 255.0f, static_cast<float>(rgb[1]) / 255.0f,
                       static_cast<float>(rgb[2]) / 255.0f, 1.0f};
}

// The unit vector of an azimuth and an elevation given in degrees.
D3DVECTOR LightDirection(float azimuth_degrees, float elevation_degrees) {
  const float a = azimuth_degrees * kDegreesToRadians;
  const float e = elevation_degrees * kDegreesToRadians;
  // Y is the vertical axis: elevation 90 gives (0, 1, 0) for every azimuth, while azimuth 90 with
  // elevation 0 gives (0, 0, 1).
  D3DXVECTOR3 v(std::cos(a) * std::cos(e), std::sin(e), std::sin(a) * std::cos(e));
  D3DXVec3Normalize(&v, &v);
  return D3DVECTOR{v.x, v.y, v.z};
}

}  // namespace

// Each branch reads all its values into locals and stores them only once the whole directive has
// parsed, so a failed one leaves the setting as it was.
bool CFieldExtend::ReadBackground(const char* directive) {
  const std::string name = directive;
  std::string file;
  float values[2] = {};
  if (name == "@bg_image") {
    if (!ReadFile(file) || !ReadReal(values[0]) || !ReadReal(values[1])) {
      return Fail("バックグラウンド画像の指定が間違ってます。%s");
    }
    setting->bg_image = file;
    setting->bg_image_value1 = values[0];
    setting->bg_image_value2 = values[1];
    // Zero means that no colour has been set, since OpaqueColour gives even black as 0xFF000000.
    // An image without a colour therefore gets opaque white, and a colour from an earlier
    // "@bg_color" is kept.
    if (setting->bg_color == 0) setting->bg_color = 0xFFFFFFFF;
    return true;
  }
  if (name == "@sky") {
    if (!ReadFile(file) || !ReadReal(values[0]) || !ReadReal(values[1])) return Fail("空の指定が間違ってます。%s");
    setting->sky_image = file;
    setting->sky_value1 = values[0];
    setting->sky_value2 = values[1];
    return true;
  }
  if (name == "@bg_color") {
    int32_t rgb[3] = {};
    if (!ReadInt(rgb[0]) || !ReadInt(rgb[1]) || !ReadInt(rgb[2])) return Fail("バックグラウンド色の指定が間違ってます。%s");
    setting->bg_color = OpaqueColour(rgb);
    return true;
  }
  int32_t form = 0;
  // Starting from the stored value lets a form written without a number keep it.
  float form_value = setting->bg_form_value;
  constexpr const char* kFormMessage = "バックグラウンド形状の指定が間違ってます。%s";
  if (!ReadWord(kBackgroundForms, std::size(kBackgroundForms), form)) return Fail(kFormMessage);
  // Only "landscape" takes a number. ReadOptionalValues returns how many values it read, or a
  // negative number on failure, so leaving the number out is no error.
  if (form == 3 && ReadOptionalValues({{&form_value}}) < 0) return Fail(kFormMessage);
  setting->bg_form = form;
  setting->bg_form_value = form_value;
  return true;
}

bool CFieldExtend::ReadCamera(const char* directive) {
  const std::string name = directive;
  float v[6] = {};
  // Fills v from the front in file order and stops at the first value that is not a real. The
  // branches below store nothing until it has succeeded.
  auto read = [&](int count) {
    for (int i = 0; i < count; ++i) {
      if (!ReadReal(v[i])) return false;
    }
    return true;
  };
  velkor::graphic::raw_camera_t& low = setting->camera_min;
  velkor::graphic::raw_camera_t& high = setting->camera_max;
  if (name == "@camera") {
    if (!read(6)) return Fail("カメラの指定が間違ってます。%s");
    setting->camera.targetX = v[0];
    setting->camera.targetY = v[1];
    setting->camera.targetZ = v[2];
    // Only the two angles are converted; the target and the distance are stored as written.
    setting->camera.yaw = v[3] * kDegreesToRadians;
    setting->camera.pitch = v[4] * kDegreesToRadians;
    setting->camera.distance = v[5];
    return true;
  }
  if (name == "@camera_pos") {
    if (!read(6)) return Fail("カメラ位置範囲の指定が間違ってます。%s");
    low.targetX = v[0];
    low.targetY = v[1];
    low.targetZ = v[2];
    high.targetX = v[3];
    high.targetY = v[4];
    high.targetZ = v[5];
    return true;
  }
  if (name == "@camera_axis") {
    constexpr const char* kMessage = "カメラ方角範囲の指定が間違ってます。%s";
    if (!read(2)) return Fail(kMessage);
    const float min = v[0] * kDegreesToRadians;
    // A range that crosses the zero direction is unrolled by whole turns so that the upper end is
    // not below the lower: "350 10" becomes 350 to 370 degrees, in radians.
    float max = v[1] * kDegreesToRadians;
    // A turn that no longer changes the value (an infinity, or a value too large for it to
    // count) would never end the loop.
    while (max < min) {
      const float turned = max + kFullTurn;
      if (turned == max) return Fail(kMessage);
      max = turned;
    }
    low.yaw = min;
    high.yaw = max;
    return true;
  }
  if (name == "@camera_angle") {
    if (!read(2)) return Fail("カメラ仰角範囲の指定が間違ってます。%s");
    low.pitch = v[0] * kDegreesToRadians;
    high.pitch = v[1] * kDegreesToRadians;
    return true;
  }
  if (name == "@camera_zoom") {
    if (!read(2)) return Fail("カメラズーム範囲の指定が間違ってます。%s");
    low.distance = v[0];
    high.distance = v[1];
    return true;
  }
  if (name == "@camera_speed") {
    if (!read(6)) return Fail("カメラ速度の指定が間違ってます。%s");
    // None of the six speeds is converted from degrees.
    setting->camera_speed = velkor::graphic::raw_camera_t{v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
  }
  if (name == "@camera_offset") {
    if (!read(3)) return Fail("カメラオフセットの指定が間違ってます。%s");
    setting->camera_offset = D3DXVECTOR3(v[0], v[1], v[2]);
    return true;
  }
  if (name == "@perspective") {
    constexpr const char* kMessage = "パースの指定が間違ってます。%s";
    float aspect = 0.0f;
    if (!read(3)) return Fail(kMessage);
    const int given = ReadOptionalValues({{&aspect}});
    if (given < 0) return Fail(kMessage);
    // Without a fourth value the aspect follows the screen. The count tells an omitted value from
    // a written 0.
    if (given == 0) aspect = velkor::field::screen_aspect();
    // The file gives the aspect last, but the structure takes it second, right after the angle.
    setting->perspective = _FLDPERS{v[0] * kDegreesToRadians, aspect, v[1], v[2]};
    return true;
  }
  // ReadDirective passes on any name that begins with "@camera", so an unknown one such as
  // "@camera_foo" ends here.
  return Fail(kBadDirective);
}

bool CFieldExtend::ReadLight(const char* directive) {
  const std::string name = directive;
  // The "@light" directives all describe light 0; no other light is touched here.
  D3DLIGHT9& light = setting->lights[0];
  int32_t rgb[3] = {};
  // The && chain fixes the reading order as red, green, blue and stops at the first bad value.
  auto read_colour = [&] { return ReadInt(rgb[0]) && ReadInt(rgb[1]) && ReadInt(rgb[2]); };
  float angles[2] = {};
  auto read_angles = [&] { return ReadReal(angles[0]) && ReadReal(angles[1]); };
  if (name == "@light") {
    if (!read_colour() || !read_angles()) return Fail("ライトの指定が間違ってます。%s");
    const D3DCOLORVALUE colour = ColourValue(rgb);
    light.Diffuse = colour;
    light.Specular = colour;
    // The ambient part is a tenth of the colour, alpha included: a channel of 255 gives 1.0
    // diffuse and 0.1 ambient. As this replaces all three colours and the direction, the finer
    // "@light_..." directives take effect only when they come after "@light".
    light.Ambient = D3DCOLORVALUE{0.1f * colour.r, 0.1f * colour.g, 0.1f * colour.b, 0.1f};
    light.Direction = LightDirection(angles[0], angles[1]);
    setting->light_enabled[0] = 1;
    return true;
  }
  if (name == "@light_diffuse") {
    if (!read_colour()) return Fail("ライトのディフューズの指定が間違ってます。%s");
    light.Diffuse = ColourValue(rgb);
    // Giving a diffuse colour also switches the light on, as "@light" does. The specular, ambient
    // and direction directives leave the switch alone.
    setting->light_enabled[0] = 1;
    return true;
  }
  if (name == "@light_specular") {
    if (!read_colour()) return Fail("ライトのスペキュラの指定が間違ってます。%s");
    light.Specular = ColourValue(rgb);
    return true;
  }
  if (name == "@light_ambient") {
    if (!read_colour()) return Fail("ライトのアンビエントの指定が間違ってます。%s");
    light.Ambient = ColourValue(rgb);
    return true;
  }
  if (name == "@light_dir") {
    if (!read_angles()) return Fail("ライトの方向の指定が間違ってます。%s");
    light.Direction = LightDirection(angles[0], angles[1]);
    return true;
  }
  if (name == "@ambient") {
    if (!read_colour()) return Fail("アンビエントの指定が間違ってます。%s");
    setting->ambient = OpaqueColour(rgb);
    return true;
  }
  if (name == "@specular") {
    setting->specular_enable = 1;
    return true;
  }
  return Fail(kBadDirective);
}

bool CFieldExtend::ReadSceneValues(const char* directive) {
  const std::string name = directive;
  if (name == "@fog") {
    float range[2] = {};
    int32_t rgb[3] = {};
    // The order in the file is start, end, red, green, blue. Fog is switched on only after all
    // five have been read.
    if (!ReadReal(range[0]) || !ReadReal(range[1]) || !ReadInt(rgb[0]) || !ReadInt(rgb[1]) || !ReadInt(rgb[2])) {
      return Fail("フォグの指定が間違ってます。%s");
    }
    setting->fog_start = range[0];
    setting->fog_end = range[1];
    setting->fog_color = OpaqueColour(rgb);
    setting->fog_enable = 1;
    return true;
  }
  if (name == "@shadow") {
    // The third value is optional and defaults to what the setting already holds.
    float values[3] = {0.0f, 0.0f, setting->shadow_value3};
    if (!ReadReal(values[0]) || !ReadReal(values[1]) || ReadOptionalValues({{&values[2]}}) < 0) {
      return Fail("影の指定が間違ってます。%s");
    }
    setting->shadow_value1 = values[0];
    setting->shadow_value2 = values[1];
    setting->shadow_value3 = values[2];
    return true;
  }
  if (name == "@shadowmap") {
    // Any token that is not a real ends the directive and is read as the next directive.
    float values[2] = {0.7f, 0.01f};
    // Omitted values fall back to these constants, not to the stored ones: "@shadowmap 0.5" stores
    // 0.5 and 0.01, whatever an earlier directive set.
    for (float& value : values) {
      if (GetToken() == nullptr) break;
      if (!IsNumber(token)) {
        // Returns the token, so that the loop in Parse gets it as its next directive.
        PushBack();
        break;
      }
      value = TokenToFloat(token);
    }
    setting->shadow_map_value1 = values[0];
    setting->shadow_map_value2 = values[1];
    return true;
  }
  if (name == "@glare") {
    float values[3] = {0.3f, 0.0f, 0.06f};
    int32_t counts[2] = {4, 2};
    // Three reals come first, then two integers, and any tail may be left out. A bare "@glare"
    // stores 0.3, 0, 0.06, 4 and 2, replacing the values of an earlier one.
    if (ReadOptionalValues({{&values[0]}, {&values[1]}, {&values[2]}, {nullptr, &counts[0]}, {nullptr, &counts[1]}}) < 0) {
      return Fail("グレアの指定が間違ってます。%s");
    }
    setting->glare_value1 = values[0];
    setting->glare_value2 = values[1];
    setting->glare_value3 = values[2];
    setting->glare_count1 = counts[0];
    setting->glare_count2 = counts[1];
    return true;
  }
  // ReadDirective sends every name it does not recognise to this method, so this is where an
  // unknown directive stops the parse.
  return Fail(kBadDirective);
}
