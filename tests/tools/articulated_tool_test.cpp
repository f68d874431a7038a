// The data tool's articulated figures: the sample lantern written and read back with tinyxml2
// (and through the tool's dump) says again what its description says, the sample archive holds
// its files beside an atlas that its cells fit, and bad input fails with one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/support/description_words.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_command.h"

namespace {

using ::testing::HasSubstr;
using tinyxml2::XMLElement;

// The tool's input and the source of the expected values at once, so the tests hold no second copy
// of its cells and keys.
const std::string kLantern = std::string(MARROWEN_SAMPLE_DIR) + "/articulated/lantern.txt";

// The words of each line of a description, comments dropped.
std::vector<std::vector<std::string>> DescriptionWords(const std::string& path) {
  // A path that cannot be opened gives an empty list, which the callers' checks on how much they
  // read would catch.
  std::ifstream in(path);
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> row = test_support::NormalWords(line, true);
    if (!row.empty()) lines.push_back(row);
  }
  return lines;
}

// Splits the text at blanks and parses each word, so that "0.50 1" and "0.5 1.0" compare equal.
// Null or empty text gives an empty list, which differs from any list of described numbers.
std::vector<float> Numbers(const char* text) {
  std::istringstream in(text ? text : "");
  std::vector<float> numbers;
  for (std::string word; in >> word;) numbers.push_back(std::strtof(word.c_str(), nullptr));
  return numbers;
}

// The same for `count` words of a description line, from `first` on. A line that is too short
// gives fewer numbers instead of a read past its end.
std::vector<float> Numbers(const std::vector<std::string>& words, size_t first, size_t count) {
  std::vector<float> numbers;
  for (size_t i = first; i < first + count && i < words.size(); ++i)
    numbers.push_back(std::strtof(words[i].c_str(), nullptr));
  return numbers;
}

// A null parent, a missing child and a child without text all give "", so lookups can be chained
// without a check at each step. Where the difference matters, the tests assert the element itself.
std::string Text(const XMLElement* parent, const char* name) {
  const XMLElement* child = parent ? parent->FirstChildElement(name) : nullptr;
  return child && child->GetText() ? child->GetText() : "";
}

// The item of a list whose child `field` holds `name`.
const XMLElement* Item(const XMLElement* list, const char* field, const std::string& name) {
  // Looks at the direct children whatever their element name, and the first match wins. A null
  // list gives null.
  for (const XMLElement* item = list ? list->FirstChildElement() : nullptr; item; item = item->NextSiblingElement())
    if (Text(item, field) == name) return item;
  return nullptr;
}

// Direct children of that name, in document order. A null parent gives an empty list, which is
// what lets Key take the null that Attribute returns for a tag without keys.
std::vector<const XMLElement*> Children(const XMLElement* parent, const char* name) {
  std::vector<const XMLElement*> children;
  for (const XMLElement* child = parent ? parent->FirstChildElement(name) : nullptr; child;
       child = child->NextSiblingElement(name))
    children.push_back(child);
  return children;
}

// `partAnime` must not be null, as it is dereferenced at once. The result is null when the part
// has no attribute of that tag. `tag` is a std::string so that the comparison is of characters,
// not of pointers.
const XMLElement* Attribute(const XMLElement* partAnime, const std::string& tag) {
  for (const XMLElement* attribute : Children(partAnime->FirstChildElement("attributes"), "attribute"))
    if (tag == attribute->Attribute("tag")) return attribute;
  return nullptr;
}

// The frame is compared as text, so "2" finds time="2" and not "02". A null attribute gives null.
const XMLElement* Key(const XMLElement* attribute, const std::string& frame) {
  for (const XMLElement* key : Children(attribute, "key"))
    if (frame == key->Attribute("time")) return key;
  return nullptr;
}

// Start time, start value, end time and end value, the order in which a description line gives
// them. A key without a curve gives an empty list, so a comparison with four described numbers
// fails.
std::vector<float> CurvePoints(const XMLElement* key) {
  std::vector<float> points;
  if (const XMLElement* curve = key->FirstChildElement("curve"))
    for (const char* point : {"startTime", "startValue", "endTime", "endValue"})
      points.push_back(std::strtof(curve->Attribute(point) ? curve->Attribute(point) : "", nullptr));
  return points;
}

// Each test has a folder of its own for the descriptions, the written files and the tool's home.
// The documents are members because the elements that the helpers return point into them, and stay
// valid only until the next load.
class ArticulatedTool : public ::testing::Test {
 protected:
  // The child's stdout.txt and stderr.txt land in the same folder and are overwritten by the next
  // run; the returned strings are copies and stay.
  test_support::ProgramRun Run(const std::vector<std::string>& args) const {
    return test_support::RunDataTool(args, folder_.path(), folder_.path() / "home");
  }
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  // Writes the description into out/ and loads the three files it became.
  void WriteAndLoad(const std::string& description, const std::string& name) {
    const auto run = Run({"articulated", "write", description, Path("out")});
    // ASSERT_EQ needs a function that returns nothing, so the loaded documents are left in
    // members.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (auto [document, extension] : {std::pair{&project_, ".sspj"}, {&pack_, ".ssae"}, {&cellMap_, ".ssce"}})
      ASSERT_EQ(document->LoadFile(Path("out/" + name + extension).c_str()), tinyxml2::XML_SUCCESS) << extension;
    ASSERT_NE(pack_.RootElement(), nullptr);
    ASSERT_NE(cellMap_.RootElement(), nullptr);
  }
  // Finds the animation by name, then the part within it; null when either is unknown. The pack
  // must have been loaded by WriteAndLoad.
  const XMLElement* PartAnime(const std::string& anime, const std::string& part) const {
    const XMLElement* animation = Item(pack_.RootElement()->FirstChildElement("animeList"), "name", anime);
    return animation ? Item(animation->FirstChildElement("partAnimes"), "partName", part) : nullptr;
  }

  test_support::TempFolder folder_;
  tinyxml2::XMLDocument project_, pack_, cellMap_;
};

// Compares a key's <value> with the description's value words.
void ExpectValue(const XMLElement* value, const std::string& tag, const std::vector<std::string>& words) {
  // The layout of `words` follows the tag: a cell name for CELL; target, blend and then colour and
  // rate pairs for VCOL; eight coordinates for VERT; one number for the rest. CELL and VCOL index
  // the words unchecked, so the caller must pass a full set.
  ASSERT_NE(value, nullptr);
  if (tag == "CELL") {
    // These figures have a single cell map, so its index is 0.
    EXPECT_EQ(Text(value, "mapId"), "0");
    EXPECT_EQ(Text(value, "name"), words[0]);
  } else if (tag == "VCOL") {
    EXPECT_EQ(Text(value, "target"), words[0]);
    EXPECT_EQ(Text(value, "blendType"), words[1]);
    const bool whole = words[0] == "whole";
    const char* corners[] = {"color", "LT", "RT", "LB", "RB"};
    // A whole colour is one pair, in words 2 and 3. A vertex colour has four pairs, corner i at
    // words 2 + 2i and 3 + 2i: RB, with i = 3, is read from words 8 and 9.
    for (size_t i = 0; i < (whole ? 1u : 4u); ++i) {
      const XMLElement* colour = value->FirstChildElement(corners[whole ? 0 : i + 1]);
      // Both sides are parsed as hexadecimal, so the case of the letters does not matter: 7fABCDEF
      // equals 7fabcdef.
      EXPECT_EQ(std::strtoul(Text(colour, "rgba").c_str(), nullptr, 16), std::strtoul(words[2 + i * 2].c_str(), nullptr, 16));
      EXPECT_EQ(Numbers(Text(colour, "rate").c_str()), Numbers(words, 3 + i * 2, 1));
    }
  } else if (tag == "VERT") {
    const char* corners[] = {"LT", "RT", "LB", "RB"};
    // Two words for each corner: LB, with i = 2, takes words 4 and 5.
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(Numbers(Text(value, corners[i]).c_str()), Numbers(words, i * 2, 2)) << corners[i];
  } else {
    EXPECT_EQ(Numbers(value->GetText()), Numbers(words, 0, 1));
  }
}

// Works in two directions. The first loop looks up each line of the description in the written
// files and notes parts, animations and keys on the way; the second walks the written keys and
// compares their number, so that a key nobody asked for fails as well.
TEST_F(ArticulatedTool, TheLanternReadsBackAsItsDescriptionSays) {
  WriteAndLoad(kLantern, "lantern");
  const XMLElement* project = project_.RootElement();
  EXPECT_EQ(Text(project->FirstChildElement("settings"), "imageBaseDirectory"), ".");
  EXPECT_EQ(Text(project->FirstChildElement("cellmapNames"), "value"), "lantern.ssce");
  EXPECT_EQ(Text(project->FirstChildElement("animepackNames"), "value"), "lantern.ssae");
  const XMLElement* pack = pack_.RootElement();
  EXPECT_EQ(Text(pack->FirstChildElement("cellmapNames"), "value"), "lantern.ssce");
  EXPECT_EQ(Text(cellMap_.RootElement(), "name"), "lantern");
  const XMLElement* partList = pack->FirstChildElement("Model")->FirstChildElement("partList");

  std::vector<std::string> parts, partCells, animes;
  std::map<std::string, size_t> describedKeys;  // by animation
  std::set<std::string> frameZeroKeys;           // "ANIME PART TAG" of the keys the description gives at 0
  for (const std::vector<std::string>& words : DescriptionWords(kLantern)) {
    // A failure below, in ExpectValue too, then prints the description line it belongs to.
    SCOPED_TRACE(::testing::PrintToString(words));
    if (words[0] == "image") {
      EXPECT_EQ(Text(cellMap_.RootElement(), "imagePath"), words[1]);
    } else if (words[0] == "cell") {
      const XMLElement* cell = Item(cellMap_.RootElement()->FirstChildElement("cells"), "name", words[1]);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(Numbers(Text(cell, "pos").c_str()), Numbers(words, 2, 2));
      EXPECT_EQ(Numbers(Text(cell, "size").c_str()), Numbers(words, 4, 2));
      EXPECT_EQ(Numbers(Text(cell, "pivot").c_str()), Numbers(words, 6, 2));
      // A cell line has eight words, or nine when it ends in "rotated": name, then position, size
      // and pivot as pairs from words 2, 4 and 6.
      EXPECT_EQ(Text(cell, "rotated"), words.size() == 9 ? "1" : "0");
    } else if (words[0] == "part") {
      const XMLElement* part = Item(partList, "name", words[1]);
      ASSERT_NE(part, nullptr);
      // Searched among the parts read so far, so a parent has to stand before its children. After
      // "part root - -", the line "part p root a" expects arrayIndex 1 and parentIndex 0.
      const auto parent = std::find(parts.begin(), parts.end(), words[2]);
      EXPECT_EQ(Text(part, "arrayIndex"), std::to_string(parts.size()));
      EXPECT_EQ(Text(part, "parentIndex"), words[2] == "-" ? "-1" : std::to_string(parent - parts.begin()));
      EXPECT_EQ(Text(part, "type"), words[3] == "-" ? "null" : "normal");
      EXPECT_EQ(Text(part, "alphaBlendType"), words.size() == 5 ? words[4] : "mix");
      EXPECT_EQ(Text(part, "show"), "1");
      // Added only after the checks, because parts.size() above has to be this part's own index.
      parts.push_back(words[1]);
      partCells.push_back(words[3]);
    } else if (words[0] == "anime") {
      const XMLElement* anime = Item(pack->FirstChildElement("animeList"), "name", words[1]);
      ASSERT_NE(anime, nullptr);
      EXPECT_EQ(Text(anime->FirstChildElement("settings"), "frameCount"), words[2]);
      EXPECT_EQ(Text(anime->FirstChildElement("settings"), "fps"), words[3]);
      EXPECT_EQ(Text(anime->FirstChildElement("settings"), "sortMode"), words.size() == 5 ? words[4] : "");
      animes.push_back(words[1]);
      describedKeys[words[1]] = 0;
    } else if (words[0] == "key") {
      // A key line belongs to the last anime line before it, and gives part, tag, frame and
      // interpolation in words 1 to 4.
      const XMLElement* key = Key(Attribute(PartAnime(animes.back(), words[1]), words[2]), words[3]);
      ASSERT_NE(key, nullptr);
      EXPECT_STREQ(key->Attribute("ipType"), words[4].c_str());
      // The value starts at word 5, or at word 9 when the four numbers of a curve come first.
      size_t value = 5;
      if (words[4] == "hermite" || words[4] == "bezier") {
        EXPECT_EQ(CurvePoints(key), Numbers(words, 5, 4));
        value = 9;
      }
      ExpectValue(key->FirstChildElement("value"), words[2], {words.begin() + value, words.end()});
      ++describedKeys[animes.back()];
      // A described key at frame 0 stands in for the starting key, so the count below must not
      // expect both.
      if (words[3] == "0") frameZeroKeys.insert(animes.back() + " " + words[1] + " " + words[2]);
    } else {
      // A new kind of line in the sample would otherwise go unchecked without notice.
      ADD_FAILURE() << "the sample uses a line the test does not know";
    }
  }
  // Fixed expectations, since loops over a description that came out empty would find nothing to
  // fail on.
  ASSERT_EQ(parts.size(), 3u);
  ASSERT_EQ(animes, (std::vector<std::string>{"STAND_0", "STAND_1", "BASIC_0"}));

  // Every part shows its cell from frame 0 unless its animation keys otherwise; every attribute
  // lists its keys in frame order, and nothing is written that the description did not ask for.
  for (const std::string& anime : animes) {
    SCOPED_TRACE(anime);
    // `written` counts the keys in the file, `starting` those that the tool adds by itself at
    // frame 0. Each of the three parts can add a CELL and a HIDE key, so an animation that
    // describes none of them has 6.
    size_t written = 0, starting = 0;
    for (size_t part = 0; part < parts.size(); ++part) {
      SCOPED_TRACE(parts[part]);
      const XMLElement* partAnime = PartAnime(anime, parts[part]);
      ASSERT_NE(partAnime, nullptr);
      if (!frameZeroKeys.count(anime + " " + parts[part] + " CELL")) {
        const XMLElement* cell = Key(Attribute(partAnime, "CELL"), "0");
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Text(cell->FirstChildElement("value"), "name"), partCells[part]);
        ++starting;
      }
      if (!frameZeroKeys.count(anime + " " + parts[part] + " HIDE")) {
        EXPECT_EQ(Text(Key(Attribute(partAnime, "HIDE"), "0"), "value"), "0");
        ++starting;
      }
      for (const XMLElement* attribute : Children(partAnime->FirstChildElement("attributes"), "attribute")) {
        // Below the first frame, so a key at 0 passes. The strict comparison also refuses two keys
        // on one frame.
        int last = -1;
        for (const XMLElement* key : Children(attribute, "key")) {
          EXPECT_GT(key->IntAttribute("time"), last) << attribute->Attribute("tag");
          last = key->IntAttribute("time");
          ++written;
        }
      }
    }
    // Fails for a lost key as well as for an extra one. Described keys at frame 0 are already in
    // the first number.
    EXPECT_EQ(written, describedKeys[anime] + starting);
  }
}

// Two animations of the same parts differ only in their keys: A shows cell b and hides p from
// frame 0, while B gives no keys and gets the starting ones, cell a and not hidden. One key in
// each attribute proves that a described key replaces the starting one instead of joining it.
TEST_F(ArticulatedTool, FrameZeroKeysOfTheFigureTakeThePlaceOfTheStartingOnes) {
  const auto description = folder_.write("fig.txt",
                                         "image sub/fig.png art\n"
                                         "cell a 0 0 8 8 0 0\ncell b 8 0 8 8 0.25 -0.5 rotated\n"
                                         "part root - -\npart p root a sub\n"
                                         "anime A 10 30\nkey p CELL 0 none b\nkey p HIDE 0 none 1\n"
                                         "anime B 10 30\n");
  // The written files take the name of the description: fig.txt becomes fig.sspj, fig.ssae and
  // fig.ssce.
  WriteAndLoad(description.string(), "fig");
  // The image line's second argument becomes the base directory; the image path stays as given and
  // is not joined to it.
  EXPECT_EQ(Text(project_.RootElement()->FirstChildElement("settings"), "imageBaseDirectory"), "art");
  EXPECT_EQ(Text(cellMap_.RootElement(), "imagePath"), "sub/fig.png");
  const struct {
    const char* anime;
    const char* cell;
    const char* hidden;
  } cases[] = {{"A", "b", "1"}, {"B", "a", "0"}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.anime);
    const XMLElement* cell = Attribute(PartAnime(expected.anime, "p"), "CELL");
    ASSERT_EQ(Children(cell, "key").size(), 1u);
    EXPECT_EQ(Text(Key(cell, "0")->FirstChildElement("value"), "name"), expected.cell);
    const XMLElement* hide = Attribute(PartAnime(expected.anime, "p"), "HIDE");
    ASSERT_EQ(Children(hide, "key").size(), 1u);
    EXPECT_EQ(Text(Key(hide, "0"), "value"), expected.hidden);
    // A part without a cell carries its children and gets no keys of its own.
    const XMLElement* root = PartAnime(expected.anime, "root");
    ASSERT_NE(root, nullptr);
    // The attributes element itself is still written, only empty.
    EXPECT_EQ(root->FirstChildElement("attributes")->FirstChildElement(), nullptr);
  }
  const XMLElement* root = Item(pack_.RootElement()->FirstChildElement("Model")->FirstChildElement("partList"), "name", "root");
  EXPECT_EQ(Text(root, "type"), "null");
}

// All corners have different values, so two that changed places would show. The colours also mix
// upper and lower case digits.
TEST_F(ArticulatedTool, CornerColoursAndDeformationsAreWrittenPerCorner) {
  const auto description = folder_.write("fig.txt",
                                         "image fig.png\ncell a 0 0 8 8 0 0\npart p - a\nanime A 10 30\n"
                                         "key p VCOL 0 linear vertex add ff102030 1 80405060 0.5 00000000 0 7fABCDEF 0.25\n"
                                         "key p VERT 2 none 1 -2 3.5 4 -5 6 0 0.125\n"
                                         "key p USER 3 none note\n");
  WriteAndLoad(description.string(), "fig");
  const XMLElement* partAnime = PartAnime("A", "p");
  ASSERT_NE(partAnime, nullptr);
  ExpectValue(Key(Attribute(partAnime, "VCOL"), "0")->FirstChildElement("value"), "VCOL",
              {"vertex", "add", "ff102030", "1", "80405060", "0.5", "00000000", "0", "7fABCDEF", "0.25"});
  ExpectValue(Key(Attribute(partAnime, "VERT"), "2")->FirstChildElement("value"), "VERT",
              {"1", "-2", "3.5", "4", "-5", "6", "0", "0.125"});
  // A USER value is free text, which ExpectValue would parse as a number.
  EXPECT_EQ(Text(Key(Attribute(partAnime, "USER"), "3"), "value"), "note");
  // Attributes follow the tags' numbers, CELL first, whatever order the keys came in.
  std::vector<std::string> tags;
  for (const XMLElement* attribute : Children(partAnime->FirstChildElement("attributes"), "attribute"))
    tags.push_back(attribute->Attribute("tag"));
  // CELL and HIDE come from the starting keys; the description gives only the other three.
  EXPECT_EQ(tags, (std::vector<std::string>{"CELL", "HIDE", "VCOL", "VERT", "USER"}));
}

TEST_F(ArticulatedTool, ABadDescriptionFailsNamingItsLineAndWritesNothing) {
  const std::string start = "cell c 0 0 8 8 0 0\npart p - c\nanime A 10 30\n";
  // Some cases lie just past a limit: 2147483648 is one more than a signed 32-bit number holds,
  // frame 10 follows the last of ten frames counted from 0, and 1e39 is beyond a float's range of
  // about 3.4e38.
  const struct {
    const char* lines;
    const char* reason;
  } cases[] = {
      {"image a.png\nimage b.png", "5: the image is named twice"},
      {"image /abs/a.png", "4: the image's path leaves the figure's folder"},
      {"image a.png ../up", "4: the image's path leaves the figure's folder"},
      {"image C:a.png", "4: the image's path leaves the figure's folder"},
      {"image sub\\..\\..\\a.png", "4: the image's path leaves the figure's folder"},
      {"cell c 8 0 8 8 0 0", "4: the cell is named twice"},
      {"cell d 0 0 0 8 0 0", "4: a cell is at least one pixel wide and high"},
      {"cell d 0 -1 8 8 0 0", "4: expected a whole number of 32 bits"},
      {"cell d 0 0 8 8 0 0 turned", "4: the last word of a cell is 'rotated' or nothing"},
      {"part q nobody c", "4: the parent is not an earlier part"},
      {"part q p other", "4: the part's cell is unknown"},
      {"part q p c glow", "4: a part blends by mix, mul, add or sub"},
      {"anime B 0 30", "4: frames and fps must be positive"},
      {"anime A 5 30", "4: the animation is named twice"},
      {"anime B 5 30 depth", "4: an animation sorts by prio or z"},
      {"anime B 2147483648 30", "4: an animation has at most 2147483647 frames"},
      {"key q POSX 0 none 1", "4: the key names an unknown part"},
      {"key p SPIN 0 none 1", "4: unknown tag 'SPIN'"},
      {"key p POSX 10 none 1", "4: the key lies past the animation's last frame"},
      {"key p POSX 0 cubic 1", "4: unknown interpolation 'cubic'"},
      {"key p POSX 0 hermite 1", "4: a hermite or bezier key gives its curve"},
      {"key p POSX 0 bezier 0 0 x 0 1", "4: expected a number"},
      {"key p POSX 0 none 1e39", "4: the value is one number"},
      {"key p POSX 0 none 1 2", "4: the value is one number"},
      {"key p HIDE 0 none 2", "4: the value is 0 or 1"},
      {"key p CELL 0 none other", "4: the key's cell is unknown"},
      {"key p VCOL 0 none whole mix fff 1", "4: a colour is 8 hexadecimal digits"},
      {"key p VCOL 0 none whole glow ffffffff 1", "4: a colour key is whole or vertex"},
      {"key p VCOL 0 none vertex mix ffffffff 1", "4: a colour key is whole or vertex"},
      {"key p VERT 0 none 1 2 3", "4: a deformation is X Y for each corner"},
      {"key p POSX 3 none 1\nkey p POSX 3 linear 2", "5: the part's tag is keyed twice on that frame"},
      {"bone p", "4: not understood"},
      {"", "the figure names no image"},
  };
  // The first case runs the program; the others run its command in this process.
  bool first = true;
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.lines);
    test_support::ExpectDescriptionRefused(folder_.path(), {"articulated", "write"}, start + bad.lines + "\n",
                                           bad.reason, Path("bad"),
                                           first ? test_support::DataToolRunner() : tools_test::RunCommand);
    // One run covers the way through the real program; the other cases save the start of a process
    // each.
    first = false;
  }
}

// A plain file stands where the parent of the output folder would have to be, so making the folder
// fails for every user, where missing permissions would not stop root.
TEST_F(ArticulatedTool, AnOutputFolderThatCannotBeMadeFailsWithOneLine) {
  folder_.write("blocked", "a file where the folder would go");
  const auto run = Run({"articulated", "write", kLantern, Path("blocked/out")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("blocked/out"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // Leaving out the output folder is a wrong command line, which exits with 2, apart from the 1 of
  // a command that failed.
  EXPECT_EQ(Run({"articulated", "write", kLantern}).exit_code, 2);
}

TEST_F(ArticulatedTool, TheDumpListsTheCellsAnimationsAndKeysOfTheDescription) {
  WriteAndLoad(kLantern, "lantern");
  const auto dumped = Run({"articulated", "dump", Path("out/lantern.sspj")});
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  std::vector<std::vector<std::string>> rows;
  std::istringstream dump(dumped.out);
  for (std::string line; std::getline(dump, line);) rows.push_back(test_support::NormalWords(line, false));
  int compared = 0;
  for (std::vector<std::string> words : DescriptionWords(kLantern)) {
    if (words[0] == "image" || words[0] == "part") continue;
    // The dump puts the index before the cell's name: "key p CELL 0 none b" is looked for as "key
    // p CELL 0 none 0 b". The loop copies each line so that it can be changed here.
    if (words[0] == "key" && words[2] == "CELL") words.insert(words.end() - 1, "0");  // the cell map's index
    // Found anywhere in the dump: neither the order of the rows nor extra ones, such as the
    // starting keys, matter here.
    EXPECT_NE(std::find(rows.begin(), rows.end(), words), rows.end()) << ::testing::PrintToString(words);
    ++compared;
  }
  // A sample that was empty or had lost most of its lines would otherwise pass.
  EXPECT_GT(compared, 40);
}

TEST_F(ArticulatedTool, AnInvalidKeyIsWrittenByNumberAndDumpedByName) {
  const auto description = folder_.write("fig.txt", "image fig.png\ncell a 0 0 8 8 0 0\npart p - a\nanime A 10 30\n"
                                                    "key p POSX 2 invalid 1.5\n");
  WriteAndLoad(description.string(), "fig");
  // The game reads interpolation kinds by name from "none" on, and "invalid" only as -1.
  EXPECT_STREQ(Key(Attribute(PartAnime("A", "p"), "POSX"), "2")->Attribute("ipType"), "-1");
  const auto dumped = Run({"articulated", "dump", Path("out/fig.sspj")});
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  // The line breaks on both sides make this a whole row, not a part of a longer one.
  EXPECT_THAT(dumped.out, HasSubstr("\nkey p POSX 2 invalid 1.5\n"));
}

TEST_F(ArticulatedTool, ADamagedProjectFailsToDumpWithOneLineNamingTheFile) {
  // Left open inside the cell map's name, so that a case adds only the name and the closing tags.
  const std::string project = "<?xml version=\"1.0\"?><SpriteStudioProject><cellmapNames><value>";
  // The first file breaks off inside a closing tag and does not parse. The next two name a cell
  // map outside the project's folder and must be refused for the path, although the test creates
  // no such file either. The last names a file in the folder that is not there.
  const struct {
    const char* file;
    std::string text;
    const char* message;
  } cases[] = {
      {"cut.sspj", "<?xml version=\"1.0\"?><SpriteStudioProject><name>cut</na", "cut.sspj"},
      {"up.sspj", project + "../up.ssce</value></cellmapNames></SpriteStudioProject>", "\"../up.ssce\" lies outside"},
      {"drive.sspj", project + "C:\\up.ssce</value></cellmapNames></SpriteStudioProject>", "lies outside"},
      {"lost.sspj", project + "lost.ssce</value></cellmapNames></SpriteStudioProject>", "lost.ssce"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.file);
    const auto run = Run({"articulated", "dump", folder_.write(bad.file, bad.text).string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr(bad.message));
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST_F(ArticulatedTool, TheSampleArchiveHoldsTheLanternBesideAnAtlasItsCellsFit) {
  const auto extracted = Run({"pak", "extract", MARROWEN_SAMPLE_PAK, Path("pak")});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  // Written anew from the description, so an archive packed from a different lantern fails the
  // comparison of the files below.
  WriteAndLoad(kLantern, "lantern");
  for (const char* name : {"lantern.sspj", "lantern.ssae", "lantern.ssce"})
    EXPECT_EQ(folder_.read("pak/articulated/" + std::string(name)), folder_.read("out/" + std::string(name))) << name;

  // The image path is relative to the folder that holds the figure's files.
  const std::string png = folder_.read("pak/articulated/" + Text(cellMap_.RootElement(), "imagePath"));
  platform::image::Image atlas;
  std::string error;
  ASSERT_TRUE(platform::image::DecodeImage(
      {reinterpret_cast<const uint8_t*>(png.data()), png.size()}, atlas, error)) << error;
  const platform::image::ImageLevel& pixels = atlas.Level(0, 0);
  // Rows are `pitch` bytes apart and pixels four, with alpha as the last byte: at a pitch of 256,
  // pixel (2, 1) has its alpha at 256 + 8 + 3 = 267.
  const auto alpha = [&](uint32_t x, uint32_t y) { return pixels.bytes[y * pixels.pitch + x * 4 + 3]; };
  // Each cell lies in the atlas and is mostly drawn; nothing is drawn outside the cells.
  std::vector<bool> covered(pixels.width * pixels.height);
  for (const XMLElement* cell : Children(cellMap_.RootElement()->FirstChildElement("cells"), "cell")) {
    SCOPED_TRACE(Text(cell, "name"));
    const std::vector<float> pos = Numbers(Text(cell, "pos").c_str()), size = Numbers(Text(cell, "size").c_str());
    ASSERT_EQ(pos.size() + size.size(), 4u);
    // Checked before the loops, which use these numbers to index the pixels and `covered`.
    ASSERT_LE(pos[0] + size[0], pixels.width);
    ASSERT_LE(pos[1] + size[1], pixels.height);
    int drawn = 0;
    for (uint32_t y = pos[1]; y < pos[1] + size[1]; ++y)
      for (uint32_t x = pos[0]; x < pos[0] + size[0]; ++x) {
        drawn += alpha(x, y) != 0;
        // One flag for each pixel, in rows of the width and not of the pitch.
        covered[y * pixels.width + x] = true;
      }
    // More than a third of the cell has to be drawn: a 30 x 20 cell needs at least 201 pixels that
    // are not fully transparent.
    EXPECT_GT(drawn, size[0] * size[1] / 3);
  }
  for (uint32_t y = 0; y < pixels.height; ++y)
    for (uint32_t x = 0; x < pixels.width; ++x)
      if (!covered[y * pixels.width + x]) {
        // Stops at the first stray pixel, where an EXPECT would print a message for each one.
        ASSERT_EQ(alpha(x, y), 0) << x << ", " << y;
      }
}

}  // namespace
