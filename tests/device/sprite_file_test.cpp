// Sprite animation files and their scripts without a device: every version read from a tiny
// file, the anchor forms, damaged files refused with a log line, and the script language
// compiled to its code stream with the right timing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/sprite/sprite_file.h"
#include "device/sprite/sprite_script.h"
#include "tests/device/sprite_test_file.h"

namespace {

using sprite_test::Point;

std::vector<uint8_t> AsBytes(const std::string& s) { return {s.begin(), s.end()}; }

// Builds a small valid file for any signature, leaving out the sections that version lacks. Field
// values differ from one another where it matters, so a reader that swaps two fields or reads at
// the wrong offset is caught, and the negative offsets catch unsigned reads.
sprite_test::File FullFile(const std::string& signature) {
  sprite_test::File file;
  file.signature = signature;
  file.textures = {{"tex.png", 2}, {"sub\\b.png", 7}};
  if (file.FixedAnchors()) {
    // Fixed lists have two slots here, and a list with fewer points is ended by 0x7FFF7FFF. The
    // other form stores as many points as it has, so it can also include an empty list.
    file.anchors = {{Point(32, 16), Point(-3, 4)}, {Point(5, -6), 0x7FFF7FFF}};
  } else if (file.HasAnchors()) {
    file.anchors = {{Point(32, 16), Point(-3, 4)}, {Point(5, -6)}, {}};
  }
  file.cells = {{0, 1, 10, 20, 30, 40, -5, -6}, {1, 1, 0, 0, 8, 8, 0, 0}, {0, 2, 1, 2, 3, 4, 5, 6}};
  if (file.Indexed()) {
    file.transforms = {{1, 1, {0.5f, 0.25f, 0.125f}, {2.0f, 3.0f, 4.0f}}};
  }
  file.animations = {{"walk", "s40 p1,2 s10 p3"}, {"stand", "p1"}};
  return file;
}

TEST(SpriteFile, EveryVersionReadsItsSections) {
  for (const char* signature : {"SPA2", "SPA3", "SPA4", "SPA5", "SPX0", "SPX3", "SPX4", "SPX5"}) {
    SCOPED_TRACE(signature);
    const sprite_test::File source = FullFile(signature);
    const std::vector<uint8_t> bytes = AsBytes(source.Bytes());
    SpriteFileContents file;
    // The signature doubles as the file name, which the reader uses in its log lines.
    ASSERT_TRUE(ReadSpriteFile(bytes.data(), bytes.size(), signature, &file));
    EXPECT_EQ(file.family, signature[2] == 'A' ? SpriteFamily::kSpa : SpriteFamily::kSpx);
    // The version is kept as the character from the signature, '2' and not 2.
    EXPECT_EQ(file.version, signature[3]);

    ASSERT_EQ(file.textures.size(), 2u);
    EXPECT_EQ(file.textures[1].name, "sub\\b.png");
    EXPECT_EQ(file.textures[0].blend, 2);
    EXPECT_EQ(file.textures[1].blend, 7);

    if (!source.HasAnchors()) {
      EXPECT_TRUE(file.anchorLists.empty());
    } else {
      // The list count differs by form, two for fixed anchors and three otherwise, so it is taken
      // from the source.
      ASSERT_EQ(file.anchorLists.size(), source.anchors.size());
      EXPECT_EQ(file.anchorLists[0].count, 2u);
      EXPECT_EQ(file.anchorLists[1].count, 1u);
      // Points of all lists lie in one shared array; a list is the range starting at first with
      // count entries.
      EXPECT_EQ(file.anchorPoints[file.anchorLists[0].first], Point(32, 16));
      EXPECT_EQ(file.anchorPoints[file.anchorLists[0].first + 1], Point(-3, 4));
      EXPECT_EQ(file.anchorPoints[file.anchorLists[1].first], Point(5, -6));
    }

    ASSERT_EQ(file.cells.size(), 3u);
    const SpriteFileCell& cell = file.cells[0];
    EXPECT_EQ(cell.texture, 0);
    EXPECT_EQ(cell.frame, 1);
    EXPECT_EQ(cell.left, 10);
    EXPECT_EQ(cell.top, 20);
    EXPECT_EQ(cell.width, 30);
    EXPECT_EQ(cell.height, 40);
    EXPECT_EQ(cell.x, -5);
    EXPECT_EQ(cell.y, -6);
    EXPECT_EQ(file.cells[2].frame, 2);

    if (source.Indexed()) {
      ASSERT_EQ(file.transforms.size(), 1u);
      EXPECT_EQ(file.transforms[0].ordinal, 1);
      EXPECT_FLOAT_EQ(file.transforms[0].angle[1], 0.25f);
      EXPECT_FLOAT_EQ(file.transforms[0].scale[2], 4.0f);
    } else {
      EXPECT_TRUE(file.transforms.empty());
    }

    ASSERT_EQ(file.animations.size(), 2u);
    EXPECT_EQ(file.animations[0].name, "walk");
    EXPECT_EQ(file.animations[0].script, "s40 p1,2 s10 p3");
    EXPECT_EQ(file.animations[1].name, "stand");
    EXPECT_EQ(file.animations[1].script, "p1");
  }
}

TEST(SpriteFile, FixedAnchorListEndsAtTheEndMarker) {
  sprite_test::File source;
  source.signature = "SPX3";
  // Three cases in one file: a marker in the first slot gives 0 points even though a real point
  // follows it, a marker in the second gives 1, and a full list with no marker gives 2.
  source.anchors = {{0x7FFF7FFF, Point(1, 1)}, {Point(32, 16), 0x7FFF7FFF}, {Point(1, 2), Point(3, 4)}};
  const std::vector<uint8_t> bytes = AsBytes(source.Bytes());
  SpriteFileContents file;
  ASSERT_TRUE(ReadSpriteFile(bytes.data(), bytes.size(), "fixed", &file));
  ASSERT_EQ(file.anchorLists.size(), 3u);
  EXPECT_EQ(file.anchorLists[0].count, 0u);
  EXPECT_EQ(file.anchorLists[1].count, 1u);
  EXPECT_EQ(file.anchorPoints[file.anchorLists[1].first], Point(32, 16));
  EXPECT_EQ(file.anchorLists[2].count, 2u);
}

TEST(SpriteFile, SectionTableMayPlaceSectionsAnywhereAndOmitTransforms) {
  sprite_test::File source = FullFile("SPA5");
  // An indexed file without transforms must still load, with the list left empty.
  source.transforms.clear();
  const std::vector<uint8_t> bytes = AsBytes(source.Bytes());
  SpriteFileContents file;
  ASSERT_TRUE(ReadSpriteFile(bytes.data(), bytes.size(), "no transforms", &file));
  EXPECT_TRUE(file.transforms.empty());

  // Moving the texture section to the end of the file only changes the table.
  std::string moved = source.Bytes();
  // The texture records start right after the 36-byte header and section table and take 256 bytes
  // each.
  const std::string textures = moved.substr(36, 2 * 256);
  // The offset must be taken before the append: the old size is exactly where the moved section
  // will begin.
  sprite_test::File::Set32(moved, 16, static_cast<uint32_t>(moved.size()));
  moved += textures;
  // Wipes the old copy, so a reader that ignores the table and looks at byte 36 finds empty names.
  std::memset(moved.data() + 36, 0, 2 * 256);
  const std::vector<uint8_t> movedBytes = AsBytes(moved);
  ASSERT_TRUE(ReadSpriteFile(movedBytes.data(), movedBytes.size(), "moved", &file));
  EXPECT_EQ(file.textures[1].name, "sub\\b.png");
}

// A damaged file fails with one log line naming the step, and leaves nothing behind.
TEST(SpriteFile, DamagedFilesFailCleanly) {
  struct Case {
    const char* what;
    const char* signature;
    // Edits the bytes in place. The layout gives the section offsets, which differ between
    // signatures; a lambda without captures converts to this plain function pointer.
    void (*damage)(std::string& bytes, const sprite_test::File::Layout& layout);
    const char* step;
  };
  using File = sprite_test::File;
  // The counts patched below sit at fixed header offsets: textures at 4, cells at 6, anchor lists
  // at 8, animations at 10. Where a bad count is caught depends on its size: 257 textures break
  // the limit and fail in the header, while 200 pass that check and fail in the textures step, as
  // 200 x 256 bytes are more than the file holds.
  const Case cases[] = {
      {"empty file", "SPA4", [](std::string& b, const File::Layout&) { b.clear(); }, "header"},
      {"truncated header", "SPA4", [](std::string& b, const File::Layout&) { b.resize(11); },
       "header"},
      {"unknown signature", "SPA4", [](std::string& b, const File::Layout&) { b[3] = '1'; },
       "header"},
      {"other family", "SPA4", [](std::string& b, const File::Layout&) { b[2] = 'Z'; }, "header"},
      {"SPX with version 2", "SPX4", [](std::string& b, const File::Layout&) { b[3] = '2'; },
       "header"},
      {"negative cell count", "SPA4",
       [](std::string& b, const File::Layout&) { File::Set16(b, 6, 0xFFFF); }, "header"},
      {"texture count over 256", "SPA4",
       [](std::string& b, const File::Layout&) { File::Set16(b, 4, 257); }, "header"},
      {"truncated in the textures", "SPA4",
       [](std::string& b, const File::Layout& l) { b.resize(l.textures + 300); }, "textures"},
      {"texture count past the data", "SPA2",
       [](std::string& b, const File::Layout&) { File::Set16(b, 4, 200); }, "textures"},
      {"texture name without NUL", "SPA4",
       [](std::string& b, const File::Layout& l) { std::memset(b.data() + l.textures, 'a', 252); },
       "textures"},
      {"anchor count past the data", "SPA4",
       [](std::string& b, const File::Layout& l) { File::Set32(b, l.anchors, 0x40000000); },
       "anchors"},
      {"anchor list count past the data", "SPX3",
       [](std::string& b, const File::Layout&) { File::Set16(b, 8, 30000); }, "anchors"},
      {"cell count past the data", "SPA4",
       [](std::string& b, const File::Layout&) { File::Set16(b, 6, 1000); }, "cells"},
      {"texture index too large", "SPA4",
       [](std::string& b, const File::Layout& l) { File::Set16(b, l.cells + 16, 2); }, "cells"},
      {"texture index at the format's limit", "SPX5",
       [](std::string& b, const File::Layout& l) { File::Set16(b, l.cells, 0xFFFF); }, "cells"},
      {"animation count past the data", "SPA4",
       [](std::string& b, const File::Layout&) { File::Set16(b, 10, 5000); }, "animations"},
      {"truncated in the scripts", "SPA4",
       [](std::string& b, const File::Layout&) { b.resize(b.size() - 1); }, "animations"},
      {"script length past the end", "SPX0",
       [](std::string& b, const File::Layout& l) { File::Set16(b, l.animations + 34, 0xFFFF); },
       "animations"},
      {"animation name without NUL", "SPA4",
       [](std::string& b, const File::Layout& l) { std::memset(b.data() + l.animations, 'w', 32); },
       "animations"},
      {"truncated section table", "SPA5", [](std::string& b, const File::Layout&) { b.resize(30); },
       "section table"},
      {"texture offset past the end", "SPA5",
       [](std::string& b, const File::Layout&) { File::Set32(b, 16, 0xFFFFFFF0); }, "textures"},
      {"cell offset past the end", "SPX5",
       [](std::string& b, const File::Layout&) {
         // This offset itself is still inside the file, but the 8 bytes left can't hold three
         // cells. The check has to cover the whole section, not just its start.
         File::Set32(b, 24, static_cast<uint32_t>(b.size()) - 8);
       },
       "cells"},
      {"transform count past the data", "SPA5",
       [](std::string& b, const File::Layout& l) { File::Set32(b, l.transforms, 0xFFFFFFFF); },
       "transforms"},
      {"transform offset past the end", "SPX5",
       [](std::string& b, const File::Layout&) { File::Set32(b, 28, static_cast<uint32_t>(b.size())); },
       "transforms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File::Layout layout;
    // Bytes fills the layout, so it has to run before the damage function reads it.
    std::string damaged = FullFile(c.signature).Bytes(&layout);
    c.damage(damaged, layout);
    const std::vector<uint8_t> bytes = AsBytes(damaged);
    SpriteFileContents file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadSpriteFile(bytes.data(), bytes.size(), "damaged.spr", &file));
    // Capture ends before the checks, so their own failure messages aren't swallowed.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("SpriteFile:") + c.step + ": error."), std::string::npos) << log;
    EXPECT_NE(log.find("\"damaged.spr\""), std::string::npos) << log;
    // Matters most for late steps: when the animations fail, textures and cells have already been
    // read and must be dropped again.
    EXPECT_TRUE(file.textures.empty() && file.cells.empty() && file.animations.empty());
  }
}

TEST(SpriteFile, EmptySectionsNeedNoBytesWhereverTheyPoint) {
  sprite_test::File source;
  source.signature = "SPX5";
  std::string bytes = source.Bytes();
  // Covers the five table entries at 16, 20, 24, 28 and 32. With counts of zero in the header, an
  // offset far past the end must not be treated as an error.
  for (int table = 16; table <= 32; table += 4) sprite_test::File::Set32(bytes, table, 0x7FFFFFFF);
  // Transforms are the exception: their count is stored at the start of the section itself, so a
  // reader must follow the offset to learn it. Offset 0 says there is no such section.
  sprite_test::File::Set32(bytes, 28, 0);  // no transforms
  const std::vector<uint8_t> data = AsBytes(bytes);
  SpriteFileContents file;
  EXPECT_TRUE(ReadSpriteFile(data.data(), data.size(), "empty", &file));
}

// ---- the script language ----

struct Compiled {
  bool ok = false;
  std::vector<uint16_t> block;  // the whole block
  std::vector<uint16_t> codes;  // the codes after the name, the end code included
  SpriteScriptTotals totals;
  std::string error;
};

Compiled Compile(const std::string& script, SpriteFamily family = SpriteFamily::kSpa,
                 bool soundsLoad = false, const std::string& name = "a") {
  Compiled result;
  std::vector<std::string> sounds;
  const SpriteSoundSlotFn slots = [&](const std::string& sound) {
    // A slot of -1 means the sound didn't load, and the compiler then drops the item. Otherwise
    // slots count up from 0 per call, without looking for names seen before.
    if (!soundsLoad) return -1;
    sounds.push_back(sound);
    return static_cast<int>(sounds.size()) - 1;
  };
  result.ok = CompileSpriteScript(family, name, script, slots, &result.block, &result.totals,
                                  &result.error);
  // After a failure the block is still empty, and skipping the header would run past its end.
  if (result.ok) {
    // One word for the size, then the name with its NUL, rounded up to whole words. For "a" that
    // is 1 + 3/2 = 2 words, for "ab" 1 + 4/2 = 3.
    const size_t header = 1 + (name.size() + 2) / 2;
    result.codes.assign(result.block.begin() + header, result.block.end());
  }
  return result;
}

// Short names let an expected stream be read next to its script: "s40 p1,2" becomes D, 40, S, 1,
// 2, E.
constexpr uint16_t S = kSpriteCodeRunStart, E = kSpriteCodeRunEnd, EV = kSpriteCodeEvent,
                   SND = kSpriteCodeSound, MV = kSpriteCodeMove, D = kSpriteCodeDelay,
                   END = kSpriteCodeEnd;

TEST(SpriteScript, CompilesToTheCodeStream) {
  struct Case {
    const char* script;
    std::vector<uint16_t> codes;
  };
  // Numbers are stored in 16 bits and wrap: 70000 - 65536 = 4464, -5 becomes 65531 and -4 becomes
  // 0xFFFC. A range without a start goes on from the previous number, which is 0 at first, so
  // "p-3" yields 1, 2, 3. Letters are events counted from a = 0 in either case, so x is 23. An
  // open run is closed before a move or a new delay. An unknown command is no error: it discards
  // all codes, leaving the end code, and compiling still succeeds.
  const Case cases[] = {
      {"p-3", {S, 1, 2, 3, E, END}},
      {"p0-3", {S, 0, 1, 2, 3, E, END}},
      {"p5-3", {S, 5, E, END}},
      {"p5-3-4", {S, 5, 4, E, END}},  // the empty range still makes 3 the previous number
      {"p1-4 m8,-4", {S, 1, 2, 3, 4, E, MV, 8, 0xFFFC, END}},
      {"p1 x", {S, 1, EV, 23, E, END}},
      {"P1 A", {S, 1, EV, 0, E, END}},
      {"s40 p1,2 s10 p3", {D, 40, S, 1, 2, E, D, 10, S, 3, E, END}},
      {"S-5", {D, 65531, END}},
      {"s70000", {D, 4464, END}},
      {"p1.5 2", {S, 1, 2, E, END}},
      {"p1\r\n\t2,,3", {S, 1, 2, 3, E, END}},
      {"m5", {MV, 5, 0, END}},
      {"m5 p1", {MV, 5, 0, S, 1, E, END}},  // a missing operand reads as 0
      {"p1 (se01)", {S, 1, E, END}},         // no sound system: the item is dropped
      {"p1 )", {END}},                       // a stray ')' is an unknown command
      {"p1 #", {END}},
      {"p1 n2", {END}},
      {"s 40 p1", {END}},  // a blank after s: delay 0, then '4' ends the script
      {"", {END}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Compiled compiled = Compile(c.script);
    ASSERT_TRUE(compiled.ok) << compiled.error;
    EXPECT_EQ(compiled.codes, c.codes);
    // The first word holds the block's size in bytes, itself included, while the vector counts
    // 16-bit words.
    EXPECT_EQ(compiled.block[0], compiled.block.size() * 2);
  }
}

TEST(SpriteScript, TotalsCountEveryFrameEmittedWithTheDelayInForce) {
  struct Case {
    const char* script;
    uint32_t durationMs;
    uint32_t frames;
  };
  // Each frame adds the delay set before it: 2 x 40 + 10 = 90. In the last row the wrapped delay
  // of 4464 is what counts, not the 70000 written in the script.
  const Case cases[] = {
      {"s40 p1,2 s10 p3", 90, 3},
      {"p1-4", 80, 4},  // 20 ms until the script says otherwise
      {"p1 #", 20, 1},  // counted before the unknown command emptied the block
      {"s70000 p1", 4464, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Compiled compiled = Compile(c.script);
    ASSERT_TRUE(compiled.ok);
    EXPECT_EQ(compiled.totals.durationMs, c.durationMs);
    EXPECT_EQ(compiled.totals.frameCount, c.frames);
  }
}

TEST(SpriteScript, SoundsTakeSlotsOnlyWhenTheyLoad) {
  // The sound code and its slot sit between the event and the next frame without closing the run.
  // When the sound doesn't load, both words vanish and the rest of the stream is unchanged.
  EXPECT_EQ(Compile("p1 a (se01) 2", SpriteFamily::kSpa, true).codes,
            (std::vector<uint16_t>{S, 1, EV, 0, SND, 0, 2, E, END}));
  EXPECT_EQ(Compile("p1 a (se01) 2", SpriteFamily::kSpa, false).codes,
            (std::vector<uint16_t>{S, 1, EV, 0, 2, E, END}));
  // Every occurrence takes its own slot.
  EXPECT_EQ(Compile("p(x)(x)", SpriteFamily::kSpa, true).codes,
            (std::vector<uint16_t>{S, SND, 0, SND, 1, E, END}));
  // 255 bytes is the longest name accepted; the test of damaged scripts refuses 256.
  EXPECT_TRUE(Compile("p(" + std::string(255, 'n') + ")").ok);
}

TEST(SpriteScript, SpxMovesKeepThreeFloats) {
  const Compiled compiled = Compile("p1-2 m1.5,-2 0.25", SpriteFamily::kSpx);
  ASSERT_TRUE(compiled.ok);
  // Four words for the run (S, 1, 2, E), one for the move code, six for three floats of two words
  // each, and the end code. Blank and comma separate the operands equally well.
  ASSERT_EQ(compiled.codes.size(), 4u + 1 + 6 + 1);
  EXPECT_EQ(compiled.codes[4], MV);
  float xyz[3];
  // Copied out, not read through a float pointer, because the stream is an array of 16-bit words
  // and the operands needn't be aligned for a float.
  std::memcpy(xyz, &compiled.codes[5], sizeof xyz);
  EXPECT_EQ(xyz[0], 1.5f);
  EXPECT_EQ(xyz[1], -2.0f);
  EXPECT_EQ(xyz[2], 0.25f);
}

TEST(SpriteScript, BlockHoldsItsSizeAndThePaddedName) {
  // With its NUL "ab" takes 3 bytes and needs a padding byte, "abc" fills 4 exactly, and the empty
  // name still takes a whole word. Compile finds the codes by the same arithmetic, so wrong
  // padding would shift them too.
  for (const std::string name : {"ab", "abc", ""}) {
    SCOPED_TRACE(name);
    const Compiled compiled = Compile("p7", SpriteFamily::kSpa, false, name);
    ASSERT_TRUE(compiled.ok);
    EXPECT_EQ(compiled.block[0], compiled.block.size() * 2);
    const char* text = reinterpret_cast<const char*>(&compiled.block[1]);
    EXPECT_EQ(std::string(text), name);
    EXPECT_EQ(compiled.codes, (std::vector<uint16_t>{S, 7, E, END}));
  }
}

TEST(SpriteScript, DamagedScriptsFailAndLeaveTheBufferAlone) {
  struct Case {
    const char* what;
    std::string script;
  };
  // The last rows are about 16-bit limits. 65281 falls among the values used for codes, so a frame
  // with that number couldn't be told from one, and a range is refused even if just its end
  // reaches there. "p-32767" needs 32770 code words and 3 header words, 65546 bytes, more than the
  // size word can express.
  const Case cases[] = {
      {"unbalanced parenthesis", "p1 (se01 2"},
      {"parenthesis closed by nothing", "p("},
      {"nested parentheses", "p1 (a(b)) 2"},
      {"over-deep nesting", "p((((((((x))))))))"},
      {"sound name over 255 bytes", "p(" + std::string(256, 'n') + ")"},
      {"frame number that reads as a code", "p65281"},
      {"range into the codes", "p65270-65300"},
      {"more code than a block holds", "p-32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with content so that the test tells a buffer left untouched from one that was cleared
    // or partly written.
    std::vector<uint16_t> buffer = {1, 2, 3};
    SpriteScriptTotals totals;
    std::string error;
    EXPECT_FALSE(CompileSpriteScript(SpriteFamily::kSpa, "bad", c.script, nullptr, &buffer,
                                     &totals, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(buffer, (std::vector<uint16_t>{1, 2, 3}));
  }
}

TEST(SpriteScript, AllBlocksOfAFileShareOne64KBuffer) {
  std::vector<uint16_t> buffer;
  SpriteScriptTotals totals;
  std::string error;
  // With its header and codes this block takes 20005 words, 40010 bytes. The second, equal block
  // would bring the total to 80020 and is refused; the third adds 20010 to the first and fits at
  // 60020, provided the refused one left nothing behind.
  ASSERT_TRUE(CompileSpriteScript(SpriteFamily::kSpa, "a", "p-20000", nullptr, &buffer, &totals,
                                  &error));
  EXPECT_EQ(totals.frameCount, 20000u);
  EXPECT_FALSE(CompileSpriteScript(SpriteFamily::kSpa, "b", "p-20000", nullptr, &buffer, &totals,
                                   &error));
  EXPECT_LE(buffer.size() * 2, kSpriteScriptBufferBytes);
  // What still fits is taken.
  EXPECT_TRUE(CompileSpriteScript(SpriteFamily::kSpa, "c", "p-10000", nullptr, &buffer, &totals,
                                  &error));
}

}  // namespace
