// Figures written by the data tool's writer, loaded by the game: every part, animation, key and
// cell of the description comes back through the project cache as the description says, for the
// sample lantern and for a figure that uses every kind of key value.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/articulated/articulated_paths.h"
#include "model/articulated/color_blend.h"
#include "model/articulated/key_values.h"
#include "model/articulated/project_cache.h"
#include "model/articulated/ss_tag_names.h"
#include "model/articulated/vertex_deform.h"
#include "tests/support/temp_folder.h"
#include "tools/articulated_writer/articulated_description.h"
#include "tools/articulated_writer/attribute_tags.h"
#include "tools/articulated_writer/figure_files.h"
#include "tools/data/description_lines.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using articulated::SsAnimation;
using articulated::SsAttribute;
using articulated::SsKeyframe;
using articulated::SsPartAnime;
using articulated_writer::ArticulatedFigure;
using articulated_writer::FigureKey;
using articulated_writer::KeyValueKind;

// The folder comes from a build macro that has to expand to a string literal. The literal is
// wrapped in std::string so that the file name can be appended.
const std::string kLantern = std::string(MARROWEN_SAMPLE_DIR) + "/articulated/lantern.txt";

// Turns a word into its position in the list, so the order of the names at each call is part of
// the expectation: with mix, mul, add, sub the word "add" gives 2. A word that is not listed gives
// -1.
int IndexOf(const std::vector<const char*>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return static_cast<int>(i);
  return -1;
}

// Finds the loaded keys of a part by name, the first match winning. The result points into the
// animation's own vector, so it holds only while the animation lives unchanged; nullptr means that
// the part has no entry there.
const SsPartAnime* PartAnimeOf(const SsAnimation& animation, const std::string& part) {
  for (const SsPartAnime& part_anime : animation.partAnimes)
    if (part_anime.partName == part) return &part_anime;
  return nullptr;
}

// The loaded attribute carries a tag value while the description carries text, so each tag is
// turned back into its name for the comparison.
const SsAttribute* AttributeOf(const SsPartAnime& part_anime, const std::string& tag) {
  for (const SsAttribute& attribute : part_anime.attributes)
    if (tag == articulated::TagName(attribute.tag)) return &attribute;
  return nullptr;
}

// Frames are unsigned in the description and signed in the loaded key. The sign is tested before
// the cast because a time of -1 would otherwise turn into 4294967295 and could pass for a real
// frame.
const SsKeyframe* KeyAt(const SsAttribute& attribute, uint32_t frame) {
  for (const SsKeyframe& key : attribute.keys)
    if (key.time >= 0 && static_cast<uint32_t>(key.time) == frame) return &key;
  return nullptr;
}

// Shifts of 24, 16, 8 and 0 pick alpha, red, green and blue out of 0xAARRGGBB. A byte of 0x80
// becomes 128 / 255, about 0.502.
float ByteUnit(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; }

// Compares the colours by position, so the description must list corners in the order of the
// loaded entries. Only as many entries as the description has are looked at, which is one when it
// gives a single colour for the whole part.
void ExpectColourValue(const any::CAny& value, const articulated_writer::KeyValue& described) {
  const articulated::SColorBlend blend = articulated::ParseColorBlend(value);
  EXPECT_EQ(blend.target, described.target == "whole" ? articulated::kColorTargetWhole
                                                       : articulated::kColorTargetVertex);
  // The constants stand in the same order as the words in the IndexOf call below. Their numeric
  // values therefore don't matter here, but a change to one list needs the same change in the
  // other.
  const int blends[] = {articulated::kBlendMix, articulated::kBlendMul, articulated::kBlendAdd,
                        articulated::kBlendSub};
  EXPECT_EQ(blend.blendType, blends[IndexOf({"mix", "mul", "add", "sub"}, described.blend)]);
  // Keeps the loop from indexing past the loaded entries. A failed ASSERT leaves only this helper;
  // the test itself goes on with the next key.
  ASSERT_LE(described.colours.size(), blend.entries.size());
  for (size_t i = 0; i < described.colours.size(); ++i) {
    SCOPED_TRACE(i);
    const articulated::SColorEntry& entry = blend.entries[i];
    const uint32_t argb = described.colours[i].argb;
    // The channels allow a small difference because dividing a byte by 255 and multiplying it by a
    // rounded 1 / 255 can differ in the last bits. The rate is no byte and has to match exactly.
    EXPECT_NEAR(entry.alpha, ByteUnit(argb, 24), 1e-6f);
    EXPECT_NEAR(entry.red, ByteUnit(argb, 16), 1e-6f);
    EXPECT_NEAR(entry.green, ByteUnit(argb, 8), 1e-6f);
    EXPECT_NEAR(entry.blue, ByteUnit(argb, 0), 1e-6f);
    EXPECT_EQ(entry.rate, described.colours[i].rate);
  }
}

// The kind of a value follows from the key's tag, looked up in the writer's tag table, and selects
// both the reader for the loaded value and the field of the description to compare it with.
void ExpectKeyValue(const SsKeyframe& key, const FigureKey& described) {
  const articulated_writer::KeyValue& expected = described.value;
  switch (articulated_writer::AttributeTagAt(described.tag).kind) {
    case KeyValueKind::Number:
      // Exact equality is intended: the text in the file must lead back to the very same float,
      // even for a value such as 1e-05.
      EXPECT_EQ(articulated::ReadReal(key.value), expected.number);
      break;
    case KeyValueKind::Flag:
      EXPECT_EQ(articulated::ReadBool(key.value), expected.flag);
      break;
    case KeyValueKind::Word:
      EXPECT_EQ(articulated::ReadText(key.value), expected.word);
      break;
    case KeyValueKind::Cell:
      // The figure's only cell map is the first of its pack.
      EXPECT_EQ(articulated::ReadInteger(key.value.find_key("mapId")), 0);
      EXPECT_EQ(articulated::ReadText(key.value.find_key("name")), expected.word);
      break;
    case KeyValueKind::Colour:
      ExpectColourValue(key.value, expected);
      break;
    case KeyValueKind::Deform: {
      const articulated::SVertexDeform deform = articulated::ParseVertexDeform(key.value);
      // The corners are x, y pairs, so even positions are x and odd ones y. A described 1 -2 3.5 4
      // is expected as 1, 2, 3.5, -4.
      for (size_t i = 0; i < expected.corners.size(); ++i) {
        // The loader keeps y pointing down.
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        EXPECT_EQ(deform.offsets[i], sign * expected.corners[i]) << i;
      }
      break;
    }
  }
}

// Checks one animation in two directions: the total of loaded keys first, then a search for each
// described key by part, tag and frame. KeyAt returns the first key of a frame, so a description
// should not repeat a part, tag and frame.
void ExpectKeysAsDescribed(const articulated_writer::FigureAnimation& described, const SsAnimation& animation,
                           const ArticulatedFigure& figure) {
  // The searches below can only show that described keys are present. The count is what catches a
  // key that was loaded without being described.
  size_t loaded = 0;
  for (const SsPartAnime& part_anime : animation.partAnimes)
    for (const SsAttribute& attribute : part_anime.attributes) loaded += attribute.keys.size();
  EXPECT_EQ(loaded, described.keys.size()) << "nothing more than the description";
  for (const FigureKey& key : described.keys) {
    // The description refers to parts and tags by index, while the loaded animation is searched by
    // name, so both indices are resolved to names first.
    const std::string part = figure.parts[static_cast<size_t>(key.part)].name;
    const std::string tag = articulated_writer::AttributeTagAt(key.tag).name;
    SCOPED_TRACE(part + " " + tag + " " + std::to_string(key.frame));
    const SsPartAnime* part_anime = PartAnimeOf(animation, part);
    ASSERT_NE(part_anime, nullptr);
    const SsAttribute* attribute = AttributeOf(*part_anime, tag);
    ASSERT_NE(attribute, nullptr);
    const SsKeyframe* loaded_key = KeyAt(*attribute, key.frame);
    ASSERT_NE(loaded_key, nullptr);
    EXPECT_EQ(static_cast<int>(loaded_key->ipType), key.interpolation);
    // The four curve numbers are start time, start value, end time and end value, in this order.
    // They are compared only for keys that were described with a curve.
    if (key.hasCurve) {
      EXPECT_EQ(loaded_key->curve.startTime, key.curve[0]);
      EXPECT_EQ(loaded_key->curve.startValue, key.curve[1]);
      EXPECT_EQ(loaded_key->curve.endTime, key.curve[2]);
      EXPECT_EQ(loaded_key->curve.endValue, key.curve[3]);
    }
    ExpectKeyValue(*loaded_key, key);
  }
}

// Compares settings, cells, parts and animations by position, which also requires the loader to
// keep the order of the description. Each list's size is asserted before its loop, since the loop
// indexes the loaded list with the description's count.
void ExpectLoadedAsDescribed(const ArticulatedFigure& figure, const articulated::SsProject& project,
                             const std::string& name) {
  EXPECT_EQ(project.settings.imageBaseDirectory, figure.imageFolder);
  ASSERT_EQ(project.cellMaps.size(), 1u);
  const articulated::SsCellMap& cell_map = *project.cellMaps[0];
  EXPECT_EQ(cell_map.imagePath, figure.imagePath);
  ASSERT_EQ(cell_map.cells.size(), figure.cells.size());
  for (size_t i = 0; i < figure.cells.size(); ++i) {
    const articulated_writer::FigureCell& described = figure.cells[i];
    const articulated::SsCell& cell = cell_map.cells[i];
    SCOPED_TRACE(described.name);
    EXPECT_EQ(cell.name, described.name);
    EXPECT_EQ(cell.pos[0], static_cast<float>(described.x));
    EXPECT_EQ(cell.pos[1], static_cast<float>(described.y));
    EXPECT_EQ(cell.size[0], static_cast<float>(described.width));
    EXPECT_EQ(cell.size[1], static_cast<float>(described.height));
    EXPECT_EQ(cell.pivot[0], described.pivotX);
    EXPECT_EQ(cell.pivot[1], described.pivotY);
    EXPECT_EQ(cell.rotated, described.rotated);
  }

  ASSERT_EQ(project.packs.size(), 1u);
  const articulated::SsAnimePack& pack = *project.packs[0];
  // The lookup maps are keyed by normalized names, so a raw name with other spelling could miss an
  // entry that exists.
  EXPECT_EQ(project.packsByName.count(articulated::shared::NormalizeName(name)), 1u);
  ASSERT_EQ(pack.cellMaps.size(), 1u);
  // Compares addresses, not contents: the pack must refer to the project's own cell map, and an
  // equal copy would fail.
  EXPECT_EQ(pack.cellMaps[0], &cell_map) << "the pack names its cell map by file name";
  ASSERT_EQ(pack.Model.partList.size(), figure.parts.size());
  for (size_t i = 0; i < figure.parts.size(); ++i) {
    const articulated_writer::FigurePart& described = figure.parts[i];
    const articulated::SsPart& part = pack.Model.partList[i];
    SCOPED_TRACE(described.name);
    EXPECT_EQ(part.name, described.name);
    EXPECT_EQ(part.arrayIndex, static_cast<int>(i));
    EXPECT_EQ(part.parentIndex, described.parent);
    // A part that shows no cell is expected as type 0, one with a cell as type 1.
    EXPECT_EQ(part.type, described.cell.empty() ? 0 : 1);
    // Here the position in the list is itself the expected number, from mix as 0 to sub as 3.
    EXPECT_EQ(part.alphaBlendType, IndexOf({"mix", "mul", "add", "sub"}, described.blend));
    EXPECT_TRUE(part.show);
  }

  ASSERT_EQ(pack.animeList.size(), figure.animations.size());
  for (size_t i = 0; i < figure.animations.size(); ++i) {
    const articulated_writer::FigureAnimation& described = figure.animations[i];
    const SsAnimation& animation = pack.animeList[i];
    SCOPED_TRACE(described.name);
    EXPECT_EQ(animation.name, described.name);
    // The map entry must point at the element of animeList itself. A missing name makes at()
    // throw, which also fails the test.
    EXPECT_EQ(pack.animations.at(articulated::shared::NormalizeName(described.name)), &animation);
    EXPECT_EQ(animation.settings.frameCount, static_cast<int>(described.frameCount));
    EXPECT_EQ(animation.settings.fps, static_cast<float>(described.fps));
    // An animation overrides the pack's settings exactly when its description names a sort mode.
    // Without one, the loaded sort mode is left unchecked.
    EXPECT_EQ(animation.overrideSettings, !described.sortMode.empty());
    if (!described.sortMode.empty()) {
      EXPECT_EQ(animation.settings.sortMode, IndexOf({"prio", "z"}, described.sortMode));
    }
    ExpectKeysAsDescribed(described, animation, figure);
  }
}

// Points the process-wide program folder at a temporary one for each test, so the project cache
// finds the files that WriteAndLoad has just put there.
class FigureRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    // WriteAndLoad looks for errors in the captured log, a check that would have nothing to search
    // with logging off.
    loggingEnabled = 1;
  }
  // Runs before program_ is destroyed, so the global setting doesn't outlive the folder it names.
  void TearDown() override { SetProgramFolder(L""); }

  // Uses EXPECT because a function that returns a value cannot use ASSERT. After a failure the
  // caller still gets the figure, filled as far as reading came.
  static ArticulatedFigure Describe(const std::string& path) {
    std::vector<DescriptionLine> lines;
    ArticulatedFigure figure;
    std::string error;
    EXPECT_TRUE(ReadDescription(path.c_str(), lines, nullptr));
    EXPECT_TRUE(articulated_writer::ReadArticulatedDescription(lines, figure, error)) << error;
    return figure;
  }

  // The figure's files written into articulated\NAME\ and loaded through the project cache.
  std::shared_ptr<const articulated::SsProject> WriteAndLoad(const ArticulatedFigure& figure,
                                                             const std::string& name) {
    for (const articulated_writer::FigureFile& file : articulated_writer::WriteFigureFiles(figure, name))
      program_.write("articulated/" + name + "/" + file.name, file.text);
    // Only the load is captured, after the files are written. Each capture has to be ended by
    // GetCapturedStderr before another one starts.
    testing::internal::CaptureStderr();
    auto project = articulated::shared::GetProject(articulated::shared::CanonicalPath(name + "\\" + name + ".sspj"));
    const std::string log = testing::internal::GetCapturedStderr();
    // A project can load and still have logged a problem, so the word "error" anywhere in the log
    // fails the test even when the pointer is good.
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    return project;
  }

  test_support::TempFolder program_;
};

TEST_F(FigureRoundTrip, TheWrittenLanternLoadsAsItsDescriptionSays) {
  const ArticulatedFigure figure = Describe(kLantern);
  // Stops a sample that was read as empty or cut short, which could otherwise be written, loaded
  // and found equal to itself.
  ASSERT_EQ(figure.animations.size(), 3u);
  const auto project = WriteAndLoad(figure, "lantern");
  ASSERT_NE(project, nullptr);
  ExpectLoadedAsDescribed(figure, *project, "lantern");
}

// Mixes the less common inputs: a rotated cell with an uneven pivot, a part without a cell, hex
// digits in both cases, a colour at rate 0, curves and a number in exponent form. Animation A has
// ten keys and B one, so the key count is checked for each animation separately.
TEST_F(FigureRoundTrip, EveryKindOfKeyValueLoadsAsWritten) {
  const std::string description =
      "image parts/fig.png art\n"
      "cell a 0 0 8 8 0 0\ncell b 8 0 8 16 0.25 -0.5 rotated\n"
      "part root - -\npart p root a sub\npart q p b mul\n"
      "anime A 10 30 prio\n"
      "key p VCOL 0 linear vertex add ff102030 1 80405060 0.5 00000000 0 7fABCDEF 0.25\n"
      "key p VCOL 4 bezier 0.5 1 -0.5 -1 whole mul 80ffffff 0.75\n"
      "key p VERT 2 invalid 1 -2 3.5 4 -5 6 0 0.125\n"
      "key p USER 3 none note\nkey p BNDR 3 none mask\n"
      "key q IFLH 1 none 1\nkey q FLPV 5 acceleration 1\nkey q CELL 6 none a\n"
      "key q ROTZ 0 hermite 0 10 0 -10 45.5\nkey q SCLX 9 deceleration 1e-05\n"
      "anime B 5 12 z\nkey root POSX 4 linear -3.25\n";
  // The description goes to the top of the temporary folder, beside and not inside the articulated
  // folder that WriteAndLoad fills.
  const ArticulatedFigure figure = Describe(program_.write("fig.txt", description).string());
  const auto project = WriteAndLoad(figure, "fig");
  ASSERT_NE(project, nullptr);
  ExpectLoadedAsDescribed(figure, *project, "fig");
}

}  // namespace
