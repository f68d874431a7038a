// The articulated project cache: one project per file whatever the spelling, reloading once
// every holder let go, retrying after a failure, the index it builds, images looked for in the
// image folder first, and damaged projects that fail with one line and leave nothing live.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "model/articulated/articulated_paths.h"
#include "model/articulated/project_cache.h"
#include "platform/image/image.h"
#include "tests/model/articulated/articulated_xml.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/text/text_helpers.h"

namespace {

using namespace articulated_test;
using articulated::shared::CanonicalPath;
using articulated::shared::GetProject;

// The start of the line a failed load logs. The quoted canonical path follows it, so the tests
// search for it as a substring instead of comparing whole lines.
constexpr const char* kLoadErrorLine = "articulated::shared::GetProject: error: Articulated project load error.";

// The single part has parent -1, which makes it a root. The pack name is what the reload test
// changes between two writes of the same file, so packs[0]->name tells which version was read.
std::string OnePartPack(const std::string& name, const std::string& animation = "wait") {
  return PackXml(name, PartXml("body", 0, -1), {"body.ssce"},
                 AnimeXml(animation, PartAnimeXml("body", AttributeXml("HIDE", KeyXml(0, "0")))));
}

class ProjectCacheTest : public ::testing::Test {
 protected:
  // Projects are looked up in the articulated folder below the program folder, so
  // Get("fig\\fig.sspj") finds what program_ wrote as articulated/fig/fig.sspj. Logging has to be
  // on, since the failure tests read the message from stderr.
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    loggingEnabled = 1;
  }
  // The program folder outlives the fixture and would otherwise still name this test's temporary
  // folder when the next test starts.
  void TearDown() override { SetProgramFolder(L""); }

  // The project loads although body.png is written nowhere, because a missing image is no load
  // failure. A second call overwrites the same files, and a project already loaded from them does
  // not notice.
  void WriteFigure(const std::string& pack_name = "spirit") {
    program_.write("articulated/fig/fig.sspj", ProjectXml({"body.ssce"}, {"spirit.ssae"}, "images"));
    program_.write("articulated/fig/body.ssce", CellMapXml("body", "body.png", {{"head", 0, 0, 16, 16}}));
    program_.write("articulated/fig/spirit.ssae", OnePartPack(pack_name));
  }

  // The returned pointer is a holder: a call that ignores the result lets go of the project at
  // once. Stderr is captured around the load alone, and the text is thrown away unless log is
  // given.
  std::shared_ptr<const articulated::SsProject> Get(const std::string& path, std::string* log = nullptr) {
    testing::internal::CaptureStderr();
    std::shared_ptr<const articulated::SsProject> project = GetProject(CanonicalPath(path));
    const std::string text = testing::internal::GetCapturedStderr();
    if (log) *log = text;
    return project;
  }

  test_support::TempFolder program_;
};

TEST_F(ProjectCacheTest, PathsDifferingInCaseOrRelativeAndAbsoluteShareOneProject) {
  WriteFigure();
  // No separator is added in this concatenation, so the folder returned must already end in one.
  const std::string absolute = WideToAnsi(GetProgramFolder()) + "articulated\\fig\\fig.sspj";
  EXPECT_EQ(articulated::shared::MakeCacheKey(CanonicalPath(absolute)), "FIG\\FIG.SSPJ");
  // Here "." drops out and "sub\\.." cancels, leaving fig\Fig.sspj, which upper case turns into
  // the same key as the absolute path.
  EXPECT_EQ(articulated::shared::MakeCacheKey(CanonicalPath("fig\\.\\sub\\..\\Fig.sspj")), "FIG\\FIG.SSPJ");

  // Comparing shared pointers compares addresses, so equality below proves one shared object and
  // not merely equal contents. first stays in scope throughout; with no holder the later calls
  // would load the project afresh.
  const auto first = Get("fig\\fig.sspj");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Get("FIG\\Fig.SSPJ"), first);
  EXPECT_EQ(Get(absolute), first);
  EXPECT_EQ(first->packs.size(), 1u);
}

TEST_F(ProjectCacheTest, ProjectIsReadAgainOnceEveryHolderLetGo) {
  WriteFigure("first");
  auto held = Get("fig\\fig.sspj");
  ASSERT_NE(held, nullptr);
  // Changes the file behind a live project. The cache goes by whether the project is held, not by
  // what is on disk.
  WriteFigure("second");
  EXPECT_EQ(Get("fig\\fig.sspj")->packs[0]->name, "first");  // still held: no reload
  // Drops the last holder, as the temporary returned by the previous Get is gone at the end of its
  // statement. The entry now has no project to hand out, so the next Get reads the rewritten file.
  held.reset();
  const auto again = Get("fig\\fig.sspj");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->packs[0]->name, "second");
}

// A failure must not be remembered: if the null result were served again, the second Get would
// still fail after the files appeared.
TEST_F(ProjectCacheTest, MissingProjectLogsTheLineAndIsTriedAgainOnTheNextAsk) {
  std::string log;
  EXPECT_EQ(Get("fig\\fig.sspj", &log), nullptr);
  EXPECT_NE(log.find(std::string(kLoadErrorLine) + " \"" + CanonicalPath("fig\\fig.sspj") + "\""), std::string::npos)
      << log;
  WriteFigure();
  EXPECT_NE(Get("fig\\fig.sspj"), nullptr);
}

TEST_F(ProjectCacheTest, PurgeDropsEntriesWhoseProjectIsGone) {
  WriteFigure();
  auto held = Get("fig\\fig.sspj");
  // A failed load leaves an entry as well. The first purge removes it, so kept counts entries that
  // still have a live project, whichever test made them.
  Get("gone\\gone.sspj");
  articulated::shared::PurgeCaches();
  const size_t kept = articulated::shared::ProjectCacheEntries();
  // This is the one entry that lost its project since the first purge, hence kept - 1.
  held.reset();
  articulated::shared::PurgeCaches();
  EXPECT_EQ(articulated::shared::ProjectCacheEntries(), kept - 1);
}

TEST_F(ProjectCacheTest, LoadPurgesOnceTheEntryCountDriftedMoreThanFifteen) {
  WriteFigure();
  // Purging first sets the count from which later growth is measured, so base + 15 below is a
  // drift of exactly 15.
  articulated::shared::PurgeCaches();
  const size_t base = articulated::shared::ProjectCacheEntries();
  // Each number gives a different path and so a different key: 14 failures leave 14 dead entries.
  for (int i = 0; i < 14; ++i) Get("gone" + std::to_string(i) + "\\gone.sspj");
  auto held = Get("fig\\fig.sspj");  // 15 more: no purge yet
  ASSERT_NE(held, nullptr);
  // 15 is not more than 15, so the dead entries are still counted although fig loaded
  // successfully: 14 + 1.
  EXPECT_EQ(articulated::shared::ProjectCacheEntries(), base + 15);
  Get("gone\\gone.sspj");  // a failed load never purges
  // A project without cell maps or packs is valid, and its successful load triggers the purge. The
  // drift is then 17; the 15 dead entries, 14 numbered ones and "gone", are dropped, leaving fig
  // and two. held has to outlive that load, or fig would be purged with them.
  program_.write("articulated/two/two.sspj", ProjectXml({}, {}));
  auto second = Get("two\\two.sspj");  // 17 more: the dead entries go
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(articulated::shared::ProjectCacheEntries(), base + 2);
}

// The cases reuse one path and the same three files. That works because a failed project is not
// kept: were one still live, the next Get would return it instead of null.
TEST_F(ProjectCacheTest, DamagedProjectsFailWithTheLineAndLeaveNothingLive) {
  const std::string good_cells = CellMapXml("body", "body.png", {{"head", 0, 0, 16, 16}});
  const std::string good_pack = OnePartPack("spirit");
  // An animation without part animations, so in the cases about parts the fault lies in the part
  // list alone.
  const std::string anime = AnimeXml("wait", "");
  // One damage per case. In the first, part b names parent 5 while the indices are 0 and 1. In the
  // loop case a has parent 1 and b has parent 0, so following the parents never reaches -1.
  struct Case {
    const char* what;
    // Empty stands for the plain project that lists body.ssce and spirit.ssae.
    std::string project;
    std::string cells;
    std::string pack;
    // Part of the reason expected in the log. Five cases share "leaves the data folders", whether
    // the path comes from the cell map or from the project.
    const char* detail;
  } cases[] = {
      {"parent index out of range", "", good_cells,
       PackXml("p", PartXml("a", 0, -1) + PartXml("b", 1, 5), {}, anime), "bad parentIndex 5"},
      {"array index repeated", "", good_cells, PackXml("p", PartXml("a", 0, -1) + PartXml("b", 0, 0), {}, anime),
       "bad arrayIndex 0"},
      {"parents in a loop", "", good_cells,
       PackXml("p", PartXml("a", 0, 1) + PartXml("b", 1, 0), {}, anime), "parent chain loops"},
      {"part without a name", "", good_cells,
       PackXml("p", "<value><arrayIndex>0</arrayIndex><parentIndex>-1</parentIndex><type>normal</type></value>", {},
               anime),
       "missing name"},
      {"cut XML", "", good_cells, good_pack.substr(0, good_pack.size() / 2), "XML error"},
      {"fps of 0", "", good_cells,
       PackXml("p", PartXml("a", 0, -1), {}, "<anime><name>w</name><settings><fps>0</fps><frameCount>3</frameCount>"
                                             "</settings></anime>"),
       "bad fps"},
      {"key time repeated", "", good_cells,
       PackXml("p", PartXml("a", 0, -1), {},
               AnimeXml("w", PartAnimeXml("a", AttributeXml("POSX", KeyXml(2, "1") + KeyXml(2, "3"))))),
       "time 2 repeated"},
      {"negative key time", "", good_cells,
       PackXml("p", PartXml("a", 0, -1), {}, AnimeXml("w", PartAnimeXml("a", AttributeXml("POSX", KeyXml(-1, "1"))))),
       "bad time -1"},
      {"unknown attribute", "", good_cells,
       PackXml("p", PartXml("a", 0, -1), {}, AnimeXml("w", PartAnimeXml("a", AttributeXml("WAVE", KeyXml(0, "1"))))),
       "unknown attribute tag"},
      {"image path climbing out", "", CellMapXml("body", "..\\..\\secret.png", {}), good_pack, "leaves the data folders"},
      {"absolute image path", "", CellMapXml("body", "/etc/secret.png", {}), good_pack, "leaves the data folders"},
      {"drive letter", "", CellMapXml("body", "C:\\secret.png", {}), good_pack, "leaves the data folders"},
      {"image folder climbing out", ProjectXml({"body.ssce"}, {"spirit.ssae"}, "..\\.."), good_cells, good_pack,
       "leaves the data folders"},
      {"pack file climbing out", ProjectXml({"body.ssce"}, {"..\\spirit.ssae"}), good_cells, good_pack,
       "leaves the data folders"},
      {"listed file missing", ProjectXml({"body.ssce"}, {"other.ssae"}), good_cells, good_pack, "not readable"},
  };
  for (const Case& c : cases) {
    program_.write("articulated/bad/bad.sspj",
                   c.project.empty() ? ProjectXml({"body.ssce"}, {"spirit.ssae"}) : c.project);
    program_.write("articulated/bad/body.ssce", c.cells);
    program_.write("articulated/bad/spirit.ssae", c.pack);
    std::string log;
    EXPECT_EQ(Get("bad\\bad.sspj", &log), nullptr) << c.what;
    // Searched apart from the detail, so neither their order nor the text between them matters.
    EXPECT_NE(log.find(kLoadErrorLine), std::string::npos) << c.what << "\n" << log;
    EXPECT_NE(log.find(c.detail), std::string::npos) << c.what << "\n" << log;
  }
}

// Folding works on the text; no file is written for these paths. In a\..\..\b the first ".."
// removes a, and the second has nothing left to remove and is dropped, giving B. A leading slash
// survives, as in /Y, and separators stay as written, mixed ones included.
TEST(ArticulatedPaths, CanonicalFormFoldsDotPartsAndKeepsDoubleByteCharacters) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"a\\.\\b\\..\\c.png", "A\\C.PNG"},
      {"a\\..\\..\\b", "B"},
      {"/x/../../y", "/Y"},
      {"fig/img\\body.png", "FIG/IMG\\BODY.PNG"},
      {"\x83\x5C\\a", "\x83\x5C\\A"},  // the trail byte 0x5C is no separator
      {"\x83\x61z", "\x83\x61Z"},      // nor is the trail byte 'a' a letter
  };
  for (const Case& c : cases) EXPECT_EQ(articulated::path::CanonicalForm(c.path), c.expected) << c.path;
  EXPECT_EQ(articulated::path::WithoutExtension("body.ssce"), "body");
  EXPECT_EQ(articulated::path::WithoutExtension("v1.0 body"), "v1.0 body");  // a blank ends an extension
  // The dot in the folder name v1.0 stays; the extension is taken from the last element of the
  // path.
  EXPECT_EQ(articulated::path::WithoutExtension("v1.0\\body.ssce"), "v1.0\\body");
  // A ".." element is refused even where folding would bring the path back inside, as a\..\b would
  // come to b. By contrast "..b" below is an ordinary name that begins with two dots, and "c:a" is
  // refused because it names a drive even without a separator.
  EXPECT_FALSE(articulated::path::StaysInside("a\\..\\b"));
  EXPECT_FALSE(articulated::path::StaysInside("\\a"));
  EXPECT_FALSE(articulated::path::StaysInside("c:a"));
  EXPECT_TRUE(articulated::path::StaysInside("a\\..b\\c"));
}

TEST(ProjectIndexTest, NamesLinksAndCellMapsAreIndexedOnce) {
  const std::string parts = PartXml("root", 0, -1) + PartXml("arm", 1, 0) + PartXml("hand", 2, 1) +
                            PartXml("free", 3, -1);
  // "arm" is not animated: "hand" links to "root". CELL comes first, the rest keep their order.
  const std::string part_animes =
      PartAnimeXml("root", AttributeXml("POSX", KeyXml(0, "1"))) +
      PartAnimeXml("hand", AttributeXml("POSY", KeyXml(0, "1")) + AttributeXml("CELL", KeyXml(0, "head")) +
                               AttributeXml("POSX", KeyXml(0, "1")) + AttributeXml("CELL", KeyXml(0, "tail"))) +
      PartAnimeXml("free", "") + PartAnimeXml("ghost", "");
  // The names clash on purpose: packs and animations are matched without regard to case, cells
  // with regard to it. In the three clashes the first entry wins, so the head at 5, 5 is never
  // found by name.
  const auto project = ReadProject(
      {CellMapXml("Body", "b.png", {{"head", 0, 0, 1, 1}, {"head", 5, 5, 1, 1}, {"Head", 9, 9, 1, 1}})},
      {PackXml("Spirit", parts, {"body.ssce", "none.ssce"},
               AnimeXml("Wait", part_animes) + AnimeXml("WAIT", "") + AnimeXml("walk", "")),
       PackXml("SPIRIT", "", {}, "")});

  ASSERT_EQ(project->packsByName.size(), 1u);
  const articulated::SsAnimePack* pack = project->packsByName.at("SPIRIT");
  EXPECT_EQ(pack, project->packs[0].get());
  EXPECT_EQ(pack->animations.at("WAIT"), &pack->animeList[0]);
  // Wait and WAIT fold into one key; walk is the other.
  EXPECT_EQ(pack->animations.size(), 2u);
  // body.ssce finds the cell map named Body, ignoring case and extension. none.ssce matches
  // nothing and leaves null in its slot, so the slots stay in step with the pack's list and users
  // must check for null.
  ASSERT_EQ(pack->cellMaps.size(), 2u);
  EXPECT_EQ(pack->cellMaps[0], project->cellMaps[0].get());
  EXPECT_EQ(pack->cellMaps[1], nullptr);
  const articulated::SsCellMap& cells = *project->cellMaps[0];
  EXPECT_EQ(cells.cellsByName.at("head")->pos[0], 0.0f);
  EXPECT_EQ(cells.cellsByName.at("Head")->pos[0], 9.0f);

  // The parentAnime links point into this vector, so it must not grow or be reordered once they
  // are made.
  const std::vector<articulated::SsPartAnime>& animes = pack->animeList[0].partAnimes;
  EXPECT_EQ(animes[0].parentAnime, nullptr);
  EXPECT_EQ(animes[1].parentAnime, &animes[0]);
  EXPECT_EQ(animes[2].parentAnime, nullptr);
  // "ghost" names no part of the pack; its animation is kept with a null part and does not fail
  // the load.
  EXPECT_EQ(animes[3].part, nullptr);
  // hand was written as POSY, CELL head, POSX, CELL tail. Moving CELL to the front keeps the order
  // within both groups, so head must precede tail. The tags alone cannot show that, hence the look
  // at the first key's value below.
  std::vector<articulated::SsTag> tags;
  for (const articulated::SsAttribute& attribute : animes[1].attributes) tags.push_back(attribute.tag);
  using articulated::SsTag;
  EXPECT_EQ(tags, (std::vector<SsTag>{SsTag::CELL, SsTag::CELL, SsTag::POSY, SsTag::POSX}));
  EXPECT_EQ(animes[1].attributes[0].keys[0].value.string_value(), "head");
}

class ProjectTextureTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    SetProgramFolder(program_.path().wstring());
  }
  // The override replaces the base class's TearDown, whose clean-up runs only through this
  // explicit call.
  void TearDown() override {
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // The tests recognise a picture by its size, so the contents are one opaque grey. A failing
  // ASSERT merely leaves this helper; callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
  // well.
  void WritePng(const std::string& relative, uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels(size_t{width} * height, 0xFF808080);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(platform::image::EncodePng(
        {width, height, width * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, false, file, error));
    // Built from a range, the string keeps the zero bytes of the PNG, at which a C string would
    // end.
    program_.write(relative, std::string(file.begin(), file.end()));
  }

  test_support::TempFolder program_;
};

// The bare file name is tried in the image folder before the path with its subfolder. For a both
// exist, and a width of 8 instead of 16 shows which was taken. b exists only below sub and is
// found by its path; c exists nowhere.
TEST_F(ProjectTextureTest, ImageInTheImageFolderIsFoundBeforeTheFullPath) {
  program_.write("articulated/tex/tex.sspj", ProjectXml({"a.ssce", "b.ssce", "c.ssce"}, {}, "img"));
  program_.write("articulated/tex/a.ssce", CellMapXml("a", "sub\\a.png", {}));
  program_.write("articulated/tex/b.ssce", CellMapXml("b", "sub\\b.png", {}));
  program_.write("articulated/tex/c.ssce", CellMapXml("c", "none.png", {}));
  ASSERT_NO_FATAL_FAILURE(WritePng("articulated/tex/img/a.png", 8, 4));
  ASSERT_NO_FATAL_FAILURE(WritePng("articulated/tex/img/sub/a.png", 16, 16));
  ASSERT_NO_FATAL_FAILURE(WritePng("articulated/tex/img/sub/b.png", 6, 2));

  testing::internal::CaptureStderr();
  const auto project = GetProject(CanonicalPath("tex\\tex.sspj"));
  testing::internal::GetCapturedStderr();
  ASSERT_NE(project, nullptr);
  const articulated::SsCellMap& a = *project->cellMaps[0];
  ASSERT_NE(a.texture, nullptr);
  EXPECT_EQ(a.texture->sourceWidth, 8u);
  // uvScale turns a pixel position in the source picture into a texture coordinate, allowing for
  // an image that was scaled or is smaller than its texture. With image and texture both 8 wide it
  // would be 8 / 8 / 8 = 0.125. Exact comparison holds up because dividing by 8 or 4 loses no
  // precision.
  EXPECT_EQ(a.uvScale[0], static_cast<float>(a.texture->imageWidth) / 8.0f / static_cast<float>(a.texture->texWidth));
  EXPECT_EQ(a.uvScale[1], static_cast<float>(a.texture->imageHeight) / 4.0f / static_cast<float>(a.texture->texHeight));
  const articulated::SsCellMap& b = *project->cellMaps[1];
  ASSERT_NE(b.texture, nullptr);
  EXPECT_EQ(b.texture->sourceWidth, 6u);
  const articulated::SsCellMap& c = *project->cellMaps[2];
  // A missing image costs the texture and leaves the scale at zero, but the project still loads.
  EXPECT_EQ(c.texture, nullptr);
  EXPECT_EQ(c.uvScale[0], 0.0f);
  EXPECT_EQ(c.uvScale[1], 0.0f);

  // A second project naming the same image shares its texture.
  program_.write("articulated/tex/two.sspj", ProjectXml({"a.ssce"}, {}, "img"));
  testing::internal::CaptureStderr();
  const auto second = GetProject(CanonicalPath("tex\\two.sspj"));
  testing::internal::GetCapturedStderr();
  ASSERT_NE(second, nullptr);
  // two.sspj has a cache key of its own, so this is a second project object. The first is still in
  // scope and keeps its texture alive for the comparison.
  EXPECT_EQ(second->cellMaps[0]->texture, a.texture);
}

}  // namespace
