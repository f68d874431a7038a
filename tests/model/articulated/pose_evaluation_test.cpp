// Pose evaluation of articulated figures: the key interpolations, booleans and HIDE, colour
// blends, vertex deformations, image flips, the CELL search and the draw order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/articulated/color_blend.h"
#include "model/articulated/figure_pose.h"
#include "model/articulated/interpolation.h"
#include "model/articulated/pose_attributes.h"
#include "model/articulated/vertex_deform.h"
#include "tests/model/articulated/articulated_xml.h"

namespace {

using namespace articulated_test;
using articulated::SsInterpolation;
using articulated::SsKeyframe;

// Leaves the curve at its default; a test that needs one sets it afterwards.
SsKeyframe Key(int time, any::CAny value, SsInterpolation kind = SsInterpolation::linear) {
  SsKeyframe key;
  key.time = time;
  key.ipType = kind;
  key.value = std::move(value);
  return key;
}

// The value of two keys, 0 at frame 0 and 100 at frame 10, by the kind of the first.
TEST(PoseInterpolationTest, EachKindFromZeroToAHundred) {
  // At frame 5 the position is 0.5: acceleration squares it to 0.25, deceleration gives 1 - 0.5 *
  // 0.5 = 0.75. A hermite start slope of 10 has the weight 0.125 - 0.5 + 0.5 = 0.125 there and
  // adds 1.25 to the 50. The kinds none and invalid, and a number outside the enumeration, hold
  // the first key's value.
  struct Case {
    SsInterpolation kind;
    int frame;
    float value;
    articulated::SsCurve curve = {};
  } cases[] = {
      {SsInterpolation::none, 5, 0.0f},
      {SsInterpolation::linear, 5, 50.0f},
      {SsInterpolation::linear, 3, 30.0f},
      {SsInterpolation::acceleration, 5, 25.0f},
      {SsInterpolation::deceleration, 5, 75.0f},
      {SsInterpolation::hermite, 5, 50.0f, {0, 0, 0, 100}},
      {SsInterpolation::hermite, 5, 51.25f, {0, 10, 0, 100}},  // a start slope of 10
      {SsInterpolation::bezier, 5, 50.292965f},                // 8 halving steps, not exact 50
      {SsInterpolation::bezier, 3, 21.455307f, {5, 20, -5, -20}},
      {SsInterpolation::invalid, 5, 0.0f},
      {static_cast<SsInterpolation>(9), 5, 0.0f},
  };
  for (const Case& c : cases) {
    SsKeyframe first = Key(0, any::CAny("0"), c.kind);
    first.curve = c.curve;
    const SsKeyframe second = Key(10, any::CAny("100"));
    const float t = articulated::KeyPosition(first, &second, c.frame);
    // Position 0 means the first key's own value, which is 0 here, so nothing is interpolated. At
    // any other position InterpolateValue must deliver a number.
    const std::optional<float> value =
        t == 0.0f ? std::optional<float>(0.0f) : articulated::InterpolateValue(first, t, second);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(*value, c.value, 1e-4f) << static_cast<int>(c.kind) << " at " << c.frame;
  }
}

// Frame 6 between keys at 4 and 8 gives (6 - 4) / (8 - 4) = 0.5. Without a next key the position
// is 0, which holds the first value. When the second key is at the same time or earlier the answer
// is 1, so no distance of zero or less is divided by.
TEST(PoseInterpolationTest, KeyPositionIsCappedAndOneWhenTheKeysDoNotAdvance) {
  const SsKeyframe first = Key(4, any::CAny("1"));
  const SsKeyframe later = Key(8, any::CAny("1"));
  EXPECT_EQ(articulated::KeyPosition(first, &later, 6), 0.5f);
  EXPECT_EQ(articulated::KeyPosition(first, nullptr, 6), 0.0f);
  EXPECT_EQ(articulated::KeyPosition(first, &first, 2), 1.0f);  // a frame before the first key
  EXPECT_EQ(articulated::KeyPosition(later, &first, 6), 1.0f);
  // A value that is no number cannot be interpolated.
  EXPECT_FALSE(articulated::InterpolateValue(Key(0, any::CAny(any::CAny::table_t{})), 0.5f, later).has_value());
}

TEST(PoseColorTest, ParsedColoursAndBlendsWithTheBaseColour) {
  // Despite its name, the rgba text has alpha first: 80FF4000 is alpha 128, red 255, green 64. The
  // expectations multiply by the rounded 1 / 255 because they compare exactly, and a true division
  // could differ in the last bit.
  any::CAny::table_t color{{"rgba", any::CAny("80FF4000")}, {"rate", any::CAny("0.5")}};
  const articulated::SColorBlend whole = articulated::ParseColorBlend(any::CAny(any::CAny::table_t{
      {"target", any::CAny("whole")}, {"blendType", any::CAny("add")}, {"color", any::CAny(color)}}));
  EXPECT_EQ(whole.target, articulated::kColorTargetWhole);
  EXPECT_EQ(whole.blendType, articulated::kBlendAdd);
  EXPECT_EQ(whole.entries[0].red, 255 * 0.003921569f);
  EXPECT_EQ(whole.entries[0].green, 64 * 0.003921569f);
  EXPECT_EQ(whole.entries[0].alpha, 128 * 0.003921569f);
  EXPECT_EQ(whole.entries[0].rate, 0.5f);

  // Entry red 1, green 0.5, blue 0, alpha 1 at rate 0.5 on a grey base of 0x80 and alpha 0xFF.
  articulated::SColorEntry entry{1.0f, 0.5f, 0.0f, 1.0f, 0.5f};
  // With k as entry times rate, green has k = 0.5 * 0.5 = 0.25, or 63.75 of 255. Mix adds half the
  // base, 63.75 + 64 = 127.75, giving 0x80; sub gives 128 - 63.75 = 64.25, so 0x40; mul gives 128
  // * 0.25 = 32, so 0x20. In the sub and mul rows the alpha argument also scales the resulting
  // alpha: for mul, 0x80 at 1 and 0x40 at 0.5.
  struct Case {
    int type;
    float alpha;
    uint32_t expected;
  } cases[] = {
      {articulated::kBlendMix, 1.0f, 0xFFC08040},   // k + (1 - rate) x base
      {articulated::kBlendNone, 1.0f, 0xFFC08040},
      {articulated::kBlendAdd, 1.0f, 0xFFFFC080},   // red clamps at 255
      {articulated::kBlendSub, 1.0f, 0x80014080},   // red 0.502 - 0.5 rounds to 1
      {articulated::kBlendSub, 0.0f, 0x00014080},
      {articulated::kBlendMul, 1.0f, 0x80402000},
      {articulated::kBlendMul, 0.5f, 0x40402000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(articulated::BlendColor(entry, 0xFF808080, c.type, c.alpha), c.expected)
        << c.type << " " << c.alpha << " " << std::hex << articulated::BlendColor(entry, 0xFF808080, c.type, c.alpha);
  }
}

// Each corner holds the maximum of a different channel: red in LT, green in RT, blue in LB and
// alpha in RB. Taking a single corner or the mean of the four would therefore miss the expected
// values. Target and blend type come from the first key.
TEST(PoseColorTest, WholeKeyTowardsAVertexKeyTakesTheBrightestOfEachChannel) {
  auto corner = [](const char* rgba) {
    return any::CAny(any::CAny::table_t{{"rgba", any::CAny(rgba)}, {"rate", any::CAny("1")}});
  };
  const SsKeyframe whole = Key(0, any::CAny(any::CAny::table_t{
                                      {"target", any::CAny("whole")},
                                      {"blendType", any::CAny("mix")},
                                      {"color", corner("FF000000")}}));
  const SsKeyframe vertex = Key(10, any::CAny(any::CAny::table_t{{"target", any::CAny("vertex")},
                                                                 {"blendType", any::CAny("mul")},
                                                                 {"LT", corner("40FF0000")},
                                                                 {"RT", corner("2000FF00")},
                                                                 {"LB", corner("100000FF")},
                                                                 {"RB", corner("80000000")}}));
  const articulated::SColorBlend blend = articulated::InterpolateColorBlend(whole, 0.5f, vertex);
  EXPECT_EQ(blend.target, articulated::kColorTargetWhole);
  EXPECT_EQ(blend.blendType, articulated::kBlendMix);
  EXPECT_FLOAT_EQ(blend.entries[0].red, 0.5f * 255 * 0.003921569f);
  EXPECT_FLOAT_EQ(blend.entries[0].green, 0.5f * 255 * 0.003921569f);
  EXPECT_FLOAT_EQ(blend.entries[0].blue, 0.5f * 255 * 0.003921569f);
  // The whole key has alpha 255 and the brightest corner 128, so halfway lies 191.5 / 255.
  EXPECT_FLOAT_EQ(blend.entries[0].alpha, (255 + 128) * 0.5f * 0.003921569f);

  // The other way round a whole key copies its colour to all four corners.
  const articulated::SColorBlend corners = articulated::InterpolateColorBlend(vertex, 0.5f, whole);
  // Now the vertex key is first and the result stays per corner. Entry 1 is RT, whose green of 255
  // meets 0 halfway; entry 3 is RB, whose alpha goes from 128 towards 255.
  EXPECT_EQ(corners.target, articulated::kColorTargetVertex);
  EXPECT_FLOAT_EQ(corners.entries[1].green, 0.5f * 255 * 0.003921569f);
  EXPECT_FLOAT_EQ(corners.entries[3].alpha, (128 + 255) * 0.5f * 0.003921569f);
}

// A corner may be a text of two numbers or an array, and a missing second number counts as 0. So
// "1 2" gives 1, -2 and "5" gives 5, 0.
TEST(PoseDeformTest, ArraysAndTextsGiveCornerOffsetsWithYNegated) {
  const articulated::SVertexDeform deform = articulated::ParseVertexDeform(any::CAny(any::CAny::table_t{
      {"LT", any::CAny("1 2")},
      {"RT", any::CAny(any::CAny::array_t{any::CAny("3"), any::CAny("4")})},
      {"LB", any::CAny("5")},
      {"RB", any::CAny(any::CAny::array_t{any::CAny("7")})}}));
  EXPECT_EQ(deform.offsets, (std::array<float, 8>{1, -2, 3, -4, 5, 0, 7, 0}));
  // A value that is no table of corners is marked by NaN in the offsets, which keeps it apart from
  // a real deformation of zeros.
  EXPECT_TRUE(std::isnan(articulated::ParseVertexDeform(any::CAny("1 2")).offsets[0]));
}

// A figure of one pack read from XML, evaluated frame by frame.
#define LOAD(...) ASSERT_NO_FATAL_FAILURE(Load(__VA_ARGS__))
// pack_ points into project_, and the pose is built from that pack, so all three change together
// in Load. project_ is declared first and is therefore destroyed after the pose.
class FigurePoseTest : public ::testing::Test {
 protected:
  // The project always has both cell maps, but the pack uses only those named in pack_cell_maps,
  // which is body alone by default. The cells "head" and "turned" share one rectangle and differ
  // only in the rotated flag. A test can call this again to replace the whole figure.
  void Load(const std::string& parts, const std::string& part_animes, const std::string& sort_mode = "prio",
            std::vector<std::string> pack_cell_maps = {"body.ssce"}) {
    project_ = ReadProject({CellMapXml("body", "body.png", {{"square", 0, 0, 16, 8}, {"head", 16, 0, 8, 8}, {"turned", 16, 0, 8, 8, "<rotated>1</rotated>"}}),
                            CellMapXml("extra", "extra.png", {{"tail", 0, 0, 4, 4}})},
                           {PackXml("spirit", parts, pack_cell_maps, AnimeXml("wait", part_animes), sort_mode)});
    // Ends the load after any reading failure, before packs[0] is touched. The LOAD macro then
    // ends the test too, since an ASSERT in here would only leave this function.
    ASSERT_FALSE(HasFailure());
    pack_ = project_->packs[0].get();
    // The part states belong to one pack and animation, so they are rebuilt on each load and
    // before the first Evaluate.
    pose_.BuildPartStates(pack_, &pack_->animeList[0]);
  }

  void Evaluate(int frame, uint32_t base = 0xFFFFFFFF) { pose_.EvaluatePose(*pack_, pack_->animeList[0], frame, base); }

  // Looks a state up in the draw list, which leaves out parts that are hidden or have no cell.
  // State numbers follow the part indices given in the XML.
  bool Drawn(int state) const {
    const std::vector<int>& list = pose_.DrawList();
    return std::find(list.begin(), list.end(), state) != list.end();
  }

  const articulated::SPartState& State(int index) const { return pose_.States()[static_cast<size_t>(index)]; }

  // The least a part needs to be drawn: a cell and a HIDE key of 0. Extra attributes are appended
  // behind these two.
  static std::string Shown(const std::string& extra = "") {
    return AttributeXml("CELL", KeyXml(0, "square", "none")) + AttributeXml("HIDE", KeyXml(0, "0", "none")) + extra;
  }

  std::unique_ptr<articulated::SsProject> project_;
  const articulated::SsAnimePack* pack_ = nullptr;
  articulated::CFigurePose pose_;
};

// The part "late" is shown from frame 10 and hidden again from 20. The "child" has a HIDE of 0
// from the start but inherits the parent's, so it appears only with the parent.
TEST_F(FigurePoseTest, PartsAreHiddenUntilTheirFirstHideKeyAndFollowAHiddenParent) {
  const std::string rates = "<ineheritRates><HIDE>1</HIDE></ineheritRates>";
  LOAD(PartXml("late", 0, -1) + PartXml("never", 1, -1) + PartXml("child", 2, 0, rates) +
           PartXml("own", 3, 0, "<ineheritRates><HIDE>0.5</HIDE></ineheritRates>"),
       PartAnimeXml("late", AttributeXml("CELL", KeyXml(0, "square", "none")) +
                                AttributeXml("HIDE", KeyXml(10, "0", "none") + KeyXml(20, "1", "none"))) +
           PartAnimeXml("never", AttributeXml("CELL", KeyXml(0, "square", "none"))) +
           PartAnimeXml("child", Shown()) + PartAnimeXml("own", Shown()));
  // Frame 9 is the last one before the key at 10, which shows that a key acts on its own frame and
  // not earlier.
  for (int frame : {0, 9}) {
    Evaluate(frame);
    EXPECT_FALSE(Drawn(0)) << frame;
    EXPECT_FALSE(Drawn(2)) << frame;  // inherits its parent's HIDE
    EXPECT_TRUE(Drawn(3)) << frame;   // a rate of 0.5 does not inherit
  }
  Evaluate(10);
  EXPECT_TRUE(Drawn(0));
  EXPECT_TRUE(Drawn(2));
  Evaluate(20);
  EXPECT_FALSE(Drawn(0));
  // The part "never" has no HIDE key at all and must stay hidden at the start, in the middle and
  // after the last key.
  for (int frame : {0, 10, 25}) {
    Evaluate(frame);
    EXPECT_FALSE(Drawn(1)) << frame;
  }
}

TEST_F(FigurePoseTest, PositionsFollowThePivotRotationAndParentWithYPointingUp) {
  LOAD(PartXml("root", 0, -1) + PartXml("arm", 1, 0),
       PartAnimeXml("root", Shown(AttributeXml("POSX", KeyXml(0, "10")) + AttributeXml("POSY", KeyXml(0, "20")))) +
           PartAnimeXml("arm", Shown(AttributeXml("ROTZ", KeyXml(0, "90")) + AttributeXml("PVTX", KeyXml(0, "0.5")))));
  Evaluate(0);
  // The root's 16 x 8 quad is centred on (10, -20).
  const articulated::SPartState& root = State(0);
  // POSY 20 points up and becomes y = -20. Half the 16 x 8 cell is 8 x 4, so LT is (10 - 8, -20 -
  // 4) and RB, corner 3, is (10 + 8, -20 + 4).
  EXPECT_FLOAT_EQ(root.positions[0].x, 2.0f);
  EXPECT_FLOAT_EQ(root.positions[0].y, -24.0f);
  EXPECT_FLOAT_EQ(root.positions[3].x, 18.0f);
  EXPECT_FLOAT_EQ(root.positions[3].y, -16.0f);
  // The arm's pivot moves to its right edge; turned by -90 degrees its corner (-16, -4) lands
  // at (-4, 16) about the root's position.
  const articulated::SPartState& arm = State(1);
  // Turning takes (x, y) to (y, -x), so (-16, -4) becomes (-4, 16); adding the root's (10, -20)
  // gives (6, -4). The tolerance covers rounding in the rotation.
  EXPECT_NEAR(arm.positions[0].x, 10.0f - 4.0f, 1e-4f);
  EXPECT_NEAR(arm.positions[0].y, -20.0f + 16.0f, 1e-4f);
}

TEST_F(FigurePoseTest, ImageFlipVerticalMirrorsAboutTheCentreOnly) {
  LOAD(PartXml("plain", 0, -1) + PartXml("flipped", 1, -1),
       PartAnimeXml("plain", Shown()) + PartAnimeXml("flipped", Shown(AttributeXml("IFLV", KeyXml(0, "1")))));
  Evaluate(0);
  // The plain LT corner lies at (-8, -4) and the flipped one at (-8, 4): y is exchanged with the
  // other row while x stays.
  for (int corner = 0; corner < 4; ++corner) {
    const int mirrored = corner ^ 2;  // LT <-> LB, RT <-> RB
    EXPECT_FLOAT_EQ(State(1).positions[corner].x, State(0).positions[corner].x) << corner;
    EXPECT_FLOAT_EQ(State(1).positions[corner].y, State(0).positions[mirrored].y) << corner;
  }
}

// A VERT key alone doesn't make a part bent. With zero offsets the quad keeps its four corners and
// gets no centre; a real offset adds a fifth vertex at index 4.
TEST_F(FigurePoseTest, DeformationOfZerosDrawsAPlainQuad) {
  const std::string zero = "<LT>0 0</LT><RT>0 0</RT><LB>0 0</LB><RB>0 0</RB>";
  const std::string moved = "<LT>-2 2</LT><RT>0 0</RT><LB>0 0</LB><RB>2 -2</RB>";
  LOAD(PartXml("flat", 0, -1) + PartXml("bent", 1, -1),
       PartAnimeXml("flat", Shown(AttributeXml("VERT", KeyXml(0, zero)))) +
           PartAnimeXml("bent", Shown(AttributeXml("VERT", KeyXml(0, moved)))));
  Evaluate(0);
  EXPECT_FALSE(State(0).hasCentre);
  ASSERT_TRUE(State(1).hasCentre);
  // LT moved left and down in data terms (y up on screen is y down in the data).
  EXPECT_FLOAT_EQ(State(1).positions[0].x, State(0).positions[0].x - 2.0f);
  // The data's LT offset of -2 2 becomes -2, -2 on screen and moves the corner from (-8, -4) to
  // (-10, -6). RB moves by the opposite amount to (10, 6), which is why the centre expected below
  // stays at (0, 0).
  EXPECT_FLOAT_EQ(State(1).positions[0].y, State(0).positions[0].y - 2.0f);
  EXPECT_FLOAT_EQ(State(1).positions[4].x, 0.0f);
  EXPECT_FLOAT_EQ(State(1).positions[4].y, 0.0f);
  EXPECT_EQ(State(1).vertices[4].u, 0.0f);  // no texture: the UV scale is 0
}

// The second key asks for "tail" in map 0, which is body and has no such cell. The search goes on
// to the pack's other map, and the index kept must be 1, the map that really holds the cell.
TEST_F(FigurePoseTest, CellFoundOnlyInAnotherMapOfThePackIsTakenWithItsIndex) {
  const std::string key = "<mapId>0</mapId><name>tail</name>";
  LOAD(PartXml("tail", 0, -1),
       PartAnimeXml("tail", AttributeXml("CELL", KeyXml(0, "x", "none") + KeyXml(5, key, "none")) +
                                AttributeXml("HIDE", KeyXml(0, "0", "none"))),
       "prio", {"body.ssce", "extra.ssce"});
  Evaluate(0);
  EXPECT_EQ(State(0).cell, nullptr);  // "x" is nowhere
  EXPECT_FALSE(Drawn(0));
  Evaluate(5);
  ASSERT_NE(State(0).cell, nullptr);
  EXPECT_EQ(State(0).cell->name, "tail");
  EXPECT_EQ(State(0).cellMapIndex, 1);
  EXPECT_TRUE(Drawn(0));
}

TEST_F(FigurePoseTest, TextureCoordinatesOfARotatedCellTurnWithIt) {
  // Shown already writes a CELL attribute for "square". The one added behind it has to win, as the
  // coordinates expected below are those of the added cell.
  LOAD(PartXml("plain", 0, -1) + PartXml("turned", 1, -1),
       PartAnimeXml("plain", Shown(AttributeXml("CELL", KeyXml(0, "head", "none")))) +
           PartAnimeXml("turned", Shown(AttributeXml("CELL", KeyXml(0, "turned", "none")))));
  // No texture is loaded, so the scale is set by hand for a sheet of 32 x 8, and it has to be set
  // before Evaluate. The cell from x = 16 to 24 then spans u from 16 / 32 = 0.5 to 24 / 32 = 0.75,
  // and v runs from 0 to 1.
  project_->cellMaps[0]->uvScale[0] = 1.0f / 32.0f;
  project_->cellMaps[0]->uvScale[1] = 1.0f / 8.0f;
  Evaluate(0);
  auto uv = [](const articulated::SVertex& v) { return std::pair{v.u, v.v}; };
  using UV = std::pair<float, float>;
  const auto& plain = State(0).vertices;
  EXPECT_EQ(uv(plain[0]), (UV{0.5f, 0.0f}));
  EXPECT_EQ(uv(plain[1]), (UV{0.75f, 0.0f}));
  EXPECT_EQ(uv(plain[2]), (UV{0.5f, 1.0f}));
  EXPECT_EQ(uv(plain[3]), (UV{0.75f, 1.0f}));
  EXPECT_EQ(uv(plain[4]), (UV{0.625f, 0.5f}));
  const auto& turned = State(1).vertices;
  // Each corner takes the coordinates of a neighbouring corner of the plain cell: LT those of LB,
  // RT of LT, LB of RB and RB of RT, a quarter turn.
  EXPECT_EQ(uv(turned[0]), (UV{0.5f, 1.0f}));
  EXPECT_EQ(uv(turned[1]), (UV{0.5f, 0.0f}));
  EXPECT_EQ(uv(turned[2]), (UV{0.75f, 1.0f}));
  EXPECT_EQ(uv(turned[3]), (UV{0.75f, 0.0f}));
}

TEST_F(FigurePoseTest, DrawOrderKeepsThePartOrderOfEqualKeys) {
  const std::string parts = PartXml("a", 0, -1) + PartXml("b", 1, -1) + PartXml("c", 2, -1) + PartXml("d", 3, -1);
  auto with = [](const char* tag, const char* a, const char* b, const char* c, const char* d) {
    return PartAnimeXml("a", Shown(AttributeXml(tag, KeyXml(0, a)))) +
           PartAnimeXml("b", Shown(AttributeXml(tag, KeyXml(0, b)))) +
           PartAnimeXml("c", Shown(AttributeXml(tag, KeyXml(0, c)))) +
           PartAnimeXml("d", Shown(AttributeXml(tag, KeyXml(0, d))));
  };
  LOAD(parts, with("POSZ", "5", "1", "5", "-2"), "z");
  Evaluate(0);
  // Sorted by z the keys are -2, 1, 5, 5, and the two fives stay in part order, 0 before 2.
  EXPECT_EQ(pose_.DrawList(), (std::vector<int>{3, 1, 0, 2}));
  LOAD(parts, with("PRIO", "2", "1.9995", "1", "2.5"), "prio");  // 1.9995 + 0.001 floors to 2
  Evaluate(0);
  // The keys floor to 2, 2, 1 and 2, so only part 2 moves to the front. The 2.5 of part 3 counts
  // as equal to 2 and doesn't change its place.
  EXPECT_EQ(pose_.DrawList(), (std::vector<int>{2, 0, 1, 3}));
  LOAD(parts, with("PRIO", "3", "2", "1", "0"), "7");  // no sort mode of the kit
  Evaluate(0);
  // The priorities run backwards, so sorting by them would reverse the list. Keeping the part
  // order shows that the unknown mode ignores them.
  EXPECT_EQ(pose_.DrawList(), (std::vector<int>{0, 1, 2, 3}));
}

// Library sorts often handle short ranges by insertion, which keeps equal keys in order by itself.
// A hundred entries are enough to reveal a sort that is not stable.
TEST(DrawOrderTest, LongListsKeepTheOrderOfEqualKeysToo) {
  std::vector<articulated::DrawEntry> entries;
  // As 37 leaves 2 when divided by 5, the keys repeat as 0, 2, 4, 1, 3 and each occurs twenty
  // times. The state number records the original order.
  for (int i = 0; i < 100; ++i) entries.push_back({static_cast<float>((i * 37) % 5), i});
  articulated::SortDrawEntries(entries);
  for (size_t i = 1; i < entries.size(); ++i) {
    ASSERT_LE(entries[i - 1].key, entries[i].key);
    if (entries[i - 1].key == entries[i].key) {
      ASSERT_LT(entries[i - 1].state, entries[i].state);
    }
  }
}

TEST_F(FigurePoseTest, VertexColoursTakeTheBlendAndTheInheritedAlpha) {
  const std::string vcol =
      "<target>vertex</target><blendType>mul</blendType><LT><rgba>FFFF0000</rgba><rate>1</rate></LT>"
      "<RT><rgba>FF00FF00</rgba><rate>1</rate></RT><LB><rgba>FF0000FF</rgba><rate>1</rate></LB>"
      "<RB><rgba>FFFFFFFF</rgba><rate>1</rate></RB>";
  // The small offset is there to give the child a centre vertex, whose colour is checked below.
  const std::string bend = "<LT>1 0</LT><RT>0 0</RT><LB>0 0</LB><RB>0 0</RB>";
  LOAD(PartXml("root", 0, -1) + PartXml("child", 1, 0),
       PartAnimeXml("root", Shown(AttributeXml("ALPH", KeyXml(0, "0.5")))) +
           PartAnimeXml("child", Shown(AttributeXml("VCOL", KeyXml(0, vcol)) + AttributeXml("VERT", KeyXml(0, bend)))));
  Evaluate(0, 0xFF808080);
  EXPECT_EQ(State(0).vertices[0].diffuse, 0x80808080u);  // the base colour with half its alpha
  const articulated::SPartState& child = State(1);
  // The child has no ALPH key; the 0.5 comes from the root.
  EXPECT_EQ(child.alpha, 0.5f);
  // Mul keeps the base's 0x80 only where the corner colour is full, so the red LT corner leaves
  // 0x80 in red and 0 in the others.
  EXPECT_EQ(child.vertices[0].diffuse, 0x80800000u);
  EXPECT_EQ(child.vertices[1].diffuse, 0x80008000u);
  EXPECT_EQ(child.vertices[3].diffuse, 0x80808080u);
  // Red is 0x80 in LT and RB and 0 in the other two, so the mean is (128 + 0 + 0 + 128) / 4 = 64,
  // or 0x40. Green and blue work out the same way.
  EXPECT_EQ(child.vertices[4].diffuse, 0x80404040u);  // the mean of the four corners
  // Recolours the evaluated pose without another Evaluate. The vertex blend and the inherited
  // alpha must be applied to the new base again, so the white RB corner becomes white at half
  // alpha.
  pose_.UpdateColors(0xFFFFFFFF);
  EXPECT_EQ(State(0).vertices[0].diffuse, 0x80FFFFFFu);
  EXPECT_EQ(child.vertices[3].diffuse, 0x80FFFFFFu);
}

#undef LOAD

}  // namespace
