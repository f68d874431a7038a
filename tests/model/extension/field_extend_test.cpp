// The field settings file: each directive's effect, its messages and loading.
#include "model/extension/field_extend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/model/extension/program_folder_test.h"
#include "vlib/log.h"

namespace field_extend_test {

// Radians in one degree. It is a float so that the expected products round in single precision,
// which lets most angle checks below compare exactly.
constexpr float kDegree = 0.017453292f;

// Collects error lines in a vector instead of letting them go to the log. Read parses from memory,
// so no path is set and messages show "file(*)".
class RecordingFieldExtend : public CFieldExtend {
 public:
  explicit RecordingFieldExtend(SFieldSetting* target) : CFieldExtend(target) {}
  void ReportError(const char* text) override { errors.push_back(text); }
  bool Read(const std::string& bytes) { return LoadFromMemory(bytes.data(), bytes.size()); }
  std::vector<std::string> errors;
};

// Each row is read into a fresh SFieldSetting, so a check on a value the text doesn't give shows
// either the default or what the directive fills in by itself.
TEST(FieldExtendTest, DirectivesSetTheSetting) {
  struct Case {
    const char* text;
    std::function<void(const SFieldSetting&)> check;
  };
  // @title needs a name and six numbers and accepts more. After twelve numbers one further token,
  // "dropped", is swallowed and @specular still takes effect; after seven numbers the next
  // directive may follow at once.
  const Case cases[] = {
      {"@title name 1 2 3 4 5 6", [](const auto& s) { EXPECT_EQ(s.bg_color, 0u); }},
      {"@title name 1 2 3 4 5 6 7 8 9 10 11 12 dropped @specular",
       [](const auto& s) { EXPECT_EQ(s.specular_enable, 1); }},
      {"@title name 1 2 3 4 5 6 7 @specular", [](const auto& s) { EXPECT_EQ(s.specular_enable, 1); }},
      {"@bg_image bg.png 2 .5", [](const auto& s) {
         EXPECT_EQ(s.bg_image, "bg.png");
         EXPECT_EQ(s.bg_image_value1, 2.0f);
         EXPECT_EQ(s.bg_image_value2, 0.5f);
         // The colour starts at 0, and an image without a colour turns it opaque white. The next
         // row sets a colour first and the image leaves it alone. In the row after that each
         // channel keeps its low 8 bits, so 256, -1 and 511 become 00, FF and FF.
         EXPECT_EQ(s.bg_color, 0xFFFFFFFFu);
       }},
      {"@bg_color 1 2 3 @bg_image bg.png 1 1", [](const auto& s) { EXPECT_EQ(s.bg_color, 0xFF010203u); }},
      {"@bg_image bg.png 1 1 @bg_color 256 -1 511", [](const auto& s) { EXPECT_EQ(s.bg_color, 0xFF00FFFFu); }},
      {"@bg_form SPHERE", [](const auto& s) { EXPECT_EQ(s.bg_form, 2); }},
      {"@bg_form landscape 0.75", [](const auto& s) {
         // Shape words match in any letter case, as SPHERE shows. The number after landscape is
         // optional and is 0 when left out.
         EXPECT_EQ(s.bg_form, 3);
         EXPECT_EQ(s.bg_form_value, 0.75f);
       }},
      {"@bg_form landscape", [](const auto& s) { EXPECT_EQ(s.bg_form_value, 0.0f); }},
      {"@sky sky.png 3 4", [](const auto& s) {
         EXPECT_EQ(s.sky_image, "sky.png");
         EXPECT_EQ(s.sky_value1, 3.0f);
         EXPECT_EQ(s.sky_value2, 4.0f);
       }},
      {"@camera 1 2 3 90 45 100", [](const auto& s) {
         EXPECT_EQ(s.camera.targetZ, 3.0f);
         // Angles are written in degrees and stored in radians; the target and the distance are
         // stored as written.
         EXPECT_EQ(s.camera.yaw, 90.0f * kDegree);
         EXPECT_EQ(s.camera.pitch, 45.0f * kDegree);
         EXPECT_EQ(s.camera.distance, 100.0f);
       }},
      {"@camera_pos -1 -2 -3 1 2 3", [](const auto& s) {
         // The three minimum coordinates come first, then the three maximum ones.
         EXPECT_EQ(s.camera_min.targetY, -2.0f);
         EXPECT_EQ(s.camera_max.targetZ, 3.0f);
       }},
      {"@camera_axis 350 10", [](const auto& s) {
         EXPECT_EQ(s.camera_min.yaw, 350.0f * kDegree);
         // A maximum below the minimum is raised by full turns so that the range stays ascending:
         // 350 to 10 becomes 350 to 370 degrees. The next row needs two turns, -720 + 360 + 360 =
         // 0, and allows for the rounding of both additions.
         EXPECT_EQ(s.camera_max.yaw, 10.0f * kDegree + 6.2831855f);
         EXPECT_NEAR(s.camera_max.yaw, 370.0f * kDegree, 1e-6f);
       }},
      {"@camera_axis 0 -720", [](const auto& s) { EXPECT_NEAR(s.camera_max.yaw, 0.0f, 1e-5f); }},
      {"@camera_angle 10 80", [](const auto& s) {
         EXPECT_EQ(s.camera_min.pitch, 10.0f * kDegree);
         EXPECT_EQ(s.camera_max.pitch, 80.0f * kDegree);
       }},
      {"@camera_zoom 50 300", [](const auto& s) {
         EXPECT_EQ(s.camera_min.distance, 50.0f);
         EXPECT_EQ(s.camera_max.distance, 300.0f);
       }},
      {"@camera_speed 1 2 3 4 5 6", [](const auto& s) {
         EXPECT_EQ(s.camera_speed.targetX, 1.0f);
         EXPECT_EQ(s.camera_speed.distance, 6.0f);
       }},
      {"@camera_offset 0 5 0", [](const auto& s) { EXPECT_EQ(s.camera_offset.y, 5.0f); }},
      {"@perspective 30 2 500", [](const auto& s) {
         EXPECT_EQ(s.perspective.fov, 30.0f * kDegree);
         // Without a fourth number the aspect comes from the screen; the next row gives 1.5 and
         // that value wins.
         EXPECT_EQ(s.perspective.aspect, velkor::field::screen_aspect());
         EXPECT_EQ(s.perspective.near, 2.0f);
         EXPECT_EQ(s.perspective.far, 500.0f);
       }},
      {"@perspective 30 2 500 1.5", [](const auto& s) { EXPECT_EQ(s.perspective.aspect, 1.5f); }},
      {"@light 255 51 0 90 0", [](const auto& s) {
         const D3DLIGHT9& l = s.lights[0];
         EXPECT_EQ(s.light_enabled[0], 1);
         EXPECT_EQ(l.Diffuse.r, 1.0f);
         // Colour numbers are divided by 255, so 51 gives 0.2. Diffuse and specular get the same
         // colour, and ambient a tenth of it, alpha included.
         EXPECT_EQ(l.Diffuse.g, 51.0f / 255.0f);
         EXPECT_EQ(l.Specular.g, 51.0f / 255.0f);
         EXPECT_EQ(l.Ambient.r, 0.1f);
         EXPECT_EQ(l.Ambient.g, 0.1f * (51.0f / 255.0f));
         EXPECT_EQ(l.Ambient.a, 0.1f);
         // The last two numbers are angles in degrees. With 90 and 0, x is the cosine of 90 and z
         // its sine; the tolerance covers the rounding of the angle. In the @light_dir row the
         // second angle, 45, raises y to its sine and shortens x to its cosine.
         EXPECT_NEAR(l.Direction.x, 0.0f, 1e-6f);
         EXPECT_NEAR(l.Direction.z, 1.0f, 1e-6f);
       }},
      {"@light_dir 0 45", [](const auto& s) {
         const D3DVECTOR& d = s.lights[0].Direction;
         EXPECT_NEAR(d.x, std::sqrt(0.5f), 1e-6f);
         EXPECT_NEAR(d.y, std::sqrt(0.5f), 1e-6f);
         EXPECT_EQ(d.z, 0.0f);
         // Setting a direction does not switch the light on, and neither do the specular and
         // ambient colours below. @light and @light_diffuse do.
         EXPECT_EQ(s.light_enabled[0], 0);
       }},
      {"@light_diffuse 0 0 510", [](const auto& s) {
         // Light colours are not limited to 1: 510 / 255 = 2. This differs from the packed
         // background colour, which wraps at 256.
         EXPECT_EQ(s.lights[0].Diffuse.b, 2.0f);
         EXPECT_EQ(s.light_enabled[0], 1);
       }},
      {"@light_specular 255 0 0 @light_ambient 0 255 0", [](const auto& s) {
         EXPECT_EQ(s.lights[0].Specular.r, 1.0f);
         EXPECT_EQ(s.lights[0].Ambient.g, 1.0f);
         // @light_ambient stores full alpha, whereas @light leaves 0.1 there.
         EXPECT_EQ(s.lights[0].Ambient.a, 1.0f);
         EXPECT_EQ(s.light_enabled[0], 0);
       }},
      {"@ambient 16 32 48", [](const auto& s) { EXPECT_EQ(s.ambient, 0xFF102030u); }},
      {"@fog 10 200 1 2 3", [](const auto& s) {
         EXPECT_EQ(s.fog_start, 10.0f);
         EXPECT_EQ(s.fog_end, 200.0f);
         // The three colour numbers are packed below an alpha of FF, and giving the directive is
         // enough to enable fog.
         EXPECT_EQ(s.fog_color, 0xFF010203u);
         EXPECT_EQ(s.fog_enable, 1);
       }},
      {"@shadow 1 2", [](const auto& s) {
         EXPECT_EQ(s.shadow_value2, 2.0f);
         // The third number is optional and falls back to 0.1.
         EXPECT_EQ(s.shadow_value3, 0.1f);
       }},
      {"@shadow 1 2 3", [](const auto& s) { EXPECT_EQ(s.shadow_value3, 3.0f); }},
      {"@shadowmap @glare", [](const auto& s) {
         // The token after @shadowmap is no number, so both defaults apply. It must be handed back
         // to the main loop, and the glare value shows that @glare was still carried out.
         EXPECT_EQ(s.shadow_map_value1, 0.7f);
         EXPECT_EQ(s.shadow_map_value2, 0.01f);
         EXPECT_EQ(s.glare_value1, 0.3f);
       }},
      {"@shadowmap 0.5", [](const auto& s) {
         EXPECT_EQ(s.shadow_map_value1, 0.5f);
         EXPECT_EQ(s.shadow_map_value2, 0.01f);
       }},
      {"@glare", [](const auto& s) {
         EXPECT_EQ(s.glare_value1, 0.3f);
         EXPECT_EQ(s.glare_value2, 0.0f);
         EXPECT_EQ(s.glare_value3, 0.06f);
         EXPECT_EQ(s.glare_count1, 4);
         EXPECT_EQ(s.glare_count2, 2);
       }},
      {"@glare 1 2 3 5 6 @glare 0.5", [](const auto& s) {
         // A repeated @glare starts again from the defaults. Only the first value is given the
         // second time, so the 2 and the 5 of the first directive return to 0 and 4.
         EXPECT_EQ(s.glare_value1, 0.5f);
         EXPECT_EQ(s.glare_value2, 0.0f);
         EXPECT_EQ(s.glare_count1, 4);
       }},
  };
  for (const Case& c : cases) {
    SFieldSetting setting;
    RecordingFieldExtend reader(&setting);
    EXPECT_TRUE(reader.Read(c.text)) << c.text;
    EXPECT_THAT(reader.errors, ::testing::IsEmpty()) << c.text;
    // The checks run inside a lambda shared by no other row, so the trace is what ties a failure
    // to its directive text.
    SCOPED_TRACE(c.text);
    c.check(setting);
  }
}

// A message is a fixed text for the directive followed by the token that could not be used, or by
// "null" when the text ended too early.
TEST(FieldExtendTest, BadDirectivesNameTheTokenAndKeepWhatCameBefore) {
  struct Case {
    const char* text;
    const char* message;
  };
  // In the @camera_axis rows -1e39 overflows to minus infinity, and from 0 full turns could not
  // climb to 1e30, so both are refused. ".5" is refused where a whole number is expected but
  // accepted as the first angle of @light. "flat" is left over by @shadowmap, whose numbers are
  // optional, and so gets the general message. Directive names are compared whole: @camerax is not
  // @camera.
  const Case cases[] = {
      {"@title name 1 2 3 4 5", "タイトルの指定が間違ってます。null"},
      {"@title @camera", "タイトルの指定が間違ってます。@camera"},
      {"@title t 1 2 3 4 5 6 7 x", "タイトルの指定が間違ってます。x"},
      {"@bg_image @sky", "バックグラウンド画像の指定が間違ってます。@sky"},
      {"@bg_image ..\\bg.png 1 1", "バックグラウンド画像の指定が間違ってます。..\\bg.png"},
      {"@bg_color 1 2", "バックグラウンド色の指定が間違ってます。null"},
      {"@bg_form round", "バックグラウンド形状の指定が間違ってます。round"},
      {"@bg_form landscape x", "バックグラウンド形状の指定が間違ってます。x"},
      {"@sky /sky.png 1 1", "空の指定が間違ってます。/sky.png"},
      {"@camera 1 2 3 4 5", "カメラの指定が間違ってます。null"},
      {"@camera_pos 1 2 3 4 5 x", "カメラ位置範囲の指定が間違ってます。x"},
      {"@camera_axis 0 -1e39", "カメラ方角範囲の指定が間違ってます。-1e39"},
      {"@camera_axis 1e30 0", "カメラ方角範囲の指定が間違ってます。0"},
      {"@camera_angle 1", "カメラ仰角範囲の指定が間違ってます。null"},
      {"@camera_zoom a b", "カメラズーム範囲の指定が間違ってます。a"},
      {"@camera_speed 1", "カメラ速度の指定が間違ってます。null"},
      {"@camera_offset 1 2", "カメラオフセットの指定が間違ってます。null"},
      {"@perspective 30 1 100 wide", "パースの指定が間違ってます。wide"},
      {"@light 1 2 3 .5", "ライトの指定が間違ってます。null"},
      {"@light .5", "ライトの指定が間違ってます。.5"},
      {"@light_diffuse 1", "ライトのディフューズの指定が間違ってます。null"},
      {"@light_specular x", "ライトのスペキュラの指定が間違ってます。x"},
      {"@light_ambient 1 2", "ライトのアンビエントの指定が間違ってます。null"},
      {"@light_dir 1", "ライトの方向の指定が間違ってます。null"},
      {"@ambient 1 2 x", "アンビエントの指定が間違ってます。x"},
      {"@fog 1 2 3 4 .5", "フォグの指定が間違ってます。.5"},
      {"@shadow 1", "影の指定が間違ってます。null"},
      {"@shadow 1 2 x", "影の指定が間違ってます。x"},
      {"@glare 1 2 3 .5", "グレアの指定が間違ってます。.5"},
      {"@shadowmap flat", "拡張データの記述が間違ってます。flat"},
      {"@blend add", "拡張データの記述が間違ってます。@blend"},
      {"@texture a", "拡張データの記述が間違ってます。@texture"},
      {"@camerax 1", "拡張データの記述が間違ってます。@camerax"},
      {"@lights 1", "拡張データの記述が間違ってます。@lights"},
  };
  for (const Case& c : cases) {
    SFieldSetting setting;
    RecordingFieldExtend reader(&setting);
    EXPECT_FALSE(reader.Read(std::string("@ambient 1 1 1\r\n") + c.text)) << c.text;
    EXPECT_THAT(reader.errors,
                ::testing::ElementsAre(std::string("CFieldExtend: error: file(*): line(2): ") + c.message))
        << c.text;
    // There is no rollback: what was set before the error stays in the setting.
    EXPECT_EQ(setting.ambient, 0xFF010101u) << c.text;
  }
}

TEST(FieldExtendTest, EmptyOrCommentOnlyTextSetsNothing) {
  SFieldSetting setting;
  RecordingFieldExtend reader(&setting);
  EXPECT_TRUE(reader.Read("// nothing here\r\n"));
  EXPECT_EQ(setting.ambient, 0xFF000000u);
  // The count of 4 comes from the @glare directive itself, not from the initial state of the
  // setting.
  EXPECT_EQ(setting.glare_count1, 0);
}

using FieldExtendFileTest = model_extension_test::ProgramFolderTest;

TEST_F(FieldExtendFileTest, LoadFileReadsAFileAndIsSilentlyFalseWithoutOne) {
  folder_.write("mesh/map/stage_env.txt", "@fog 1 2 3 4 5\n@glare x");
  SFieldSetting setting;
  // With logging on, the empty stderr below proves that a missing file is reported only by the
  // return value.
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CFieldExtend::LoadFile(&setting, "mesh\\map\\missing_env.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(setting.fog_enable, 0);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(CFieldExtend::LoadFile(&setting, "mesh\\map\\stage_env.txt"));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              ::testing::HasSubstr("CFieldExtend: error: file(mesh\\map\\stage_env.txt): line(2): "));
  EXPECT_EQ(setting.fog_enable, 1);

  folder_.write("mesh/map/good_env.txt", "@specular");
  EXPECT_TRUE(CFieldExtend::LoadFile(&setting, "mesh\\map\\good_env.txt"));
  EXPECT_EQ(setting.specular_enable, 1);
  folder_.write("mesh/map/empty_env.txt", "");
  // An empty file counts as a failed load, although text holding only a comment reads successfully
  // from memory.
  EXPECT_FALSE(CFieldExtend::LoadFile(&setting, "mesh\\map\\empty_env.txt"));
}

}  // namespace field_extend_test
