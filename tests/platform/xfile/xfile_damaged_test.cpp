// Damaged X files fail to open with one log line that names the file and the bad number; no
// prefix of a good file reads past its end (the sanitizers watch) or opens half.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/xfile/xfile_test_reading.h"
#include "tests/support/hostile_xfiles.h"
#include "tools/xfile_writer/xfile_tree.h"

namespace {

using namespace xfile_test;
using xfile_writer::EncodeXFile;
using xfile_writer::XEncoding;

// Low byte first: 1000, which is 0x3E8, becomes E8 03 00 00.
std::vector<uint8_t> Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A frame "root" holding a mesh "tri": three vertices as nine floats, then one face of three
// corners, 0, 1 and 2. Each object is copied into its parent, so it must be complete before it is
// pushed.
xfile_writer::XTree SmallMeshTree() {
  xfile_writer::XTree tree;
  xfile_writer::XObject mesh;
  mesh.type = "Mesh";
  mesh.name = "tri";
  mesh.Dword(3);
  for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) mesh.Float(v);
  mesh.Dword(1).Dword(3).Dword(0).Dword(1).Dword(2);
  xfile_writer::XObject frame;
  frame.type = "Frame";
  frame.name = "root";
  frame.children.push_back(mesh);
  tree.objects.push_back(frame);
  return tree;
}

// The braces balance, so the depth is the only thing wrong with the text. At 100 levels the log
// has to name the limit, 64.
std::string NestedFrames(int depth) {
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < depth; ++i) text += "Frame {";
  return text + std::string(static_cast<size_t>(depth), '}');
}

// Each of `levels` frames names the next one twice, so a walk that follows references would
// visit the last one 2^levels times.
std::string DoublingReferences(int levels) {
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < levels; ++i) {
    const std::string next = "d" + std::to_string(i + 1);
    text += "Frame d" + std::to_string(i) + " { {" + next + "} {" + next + "} }\n";
  }
  return text + "Frame d" + std::to_string(levels) + " {}\n";
}

// Each of `length` frames names the next one once: a walk that follows them goes `length` deep.
std::string ChainedReferences(int length) {
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < length; ++i)
    text += "Frame c" + std::to_string(i) + " { {c" + std::to_string(i + 1) + "} }\n";
  return text + "Frame c" + std::to_string(length) + " {}\n";
}

// One broken file. The fault only labels the test's trace; the number is whatever text the log
// line must contain, which for some faults is a name or an encoding instead of digits.
struct DamagedCase {
  const char* fault;
  std::vector<uint8_t> file;
  const char* number;
};

// Binary parts start with a two-byte token, low byte first, and lists follow it with a four-byte
// count. A compressed file gives its whole inflated size after the header, then per block the
// inflated and the stored size, two bytes each: 100 is the 16 header bytes plus a block of 84, and
// FF FF claims 65535 stored bytes. In the last case 20 leaves 4 for the block, and its stored size
// 5 is "CK" plus three bytes. The unterminated string is reported by the offset of its opening
// quote, 35.
std::vector<DamagedCase> DamagedCases() {
  const auto binaryHeader = Bytes("xof 0303bin 0032");
  const auto zipHeader = Bytes("xof 0303bzip0032");
  // The last four digits are the width of a float in bits, so this file's floats take eight bytes
  // where the other two headers give four.
  const auto wideHeader = Bytes("xof 0303bin 0064");
  return {
      {"bad signature", Bytes("xog 0303txt 0032Frame {}"), "xog"},
      {"shorter than the header", Bytes("xof 0303"), "8"},
      {"unknown encoding", Bytes("xof 0303zzz 0032"), "zzz"},
      {"huge vertex count in text", Bytes("xof 0303txt 0032\nMesh m { 4000000000; 0;0;0;; 0;; }"), "4000000000"},
      {"huge list count in binary", Join({binaryHeader, {6, 0}, Le32(0x7FFFFFFF), Le32(1)}), "2147483647"},
      // 1000 floats fit the 6000 bytes left at 4 bytes each, not at the 8 this file gives them.
      {"double float list past the end", Join({wideHeader, {7, 0}, Le32(1000), std::vector<uint8_t>(6000)}),
       "list of 1000"},
      {"reference back into its own branch", Bytes(test_support::ReferenceCycleXFile()), "\"A\""},
      {"frame naming itself", Bytes("xof 0303txt 0032\nFrame a { {a} }"), "\"a\""},
      {"references leading deeper than a walk may go", Bytes(ChainedReferences(300)), "256"},
      {"references that double a walk at every level", Bytes(DoublingReferences(40)), "visit more than"},
      {"name length past the end", Join({binaryHeader, {1, 0}, Le32(1000), Bytes("Frame")}), "1000"},
      {"unterminated string", Bytes("xof 0303txt 0032\nTextureFilename { \"abc; }"), "35"},
      {"unknown template", Bytes("xof 0303txt 0032\nWidget w { 1; }"), "Widget"},
      {"reference to nothing", Bytes("xof 0303txt 0032\nFrame a { { nowhere } }"), "nowhere"},
      {"objects nested too deep", Bytes(NestedFrames(100)), "64"},
      {"unknown binary token", Join({binaryHeader, {99, 0}}), "99"},
      {"compressed block length past the end",
       Join({zipHeader, Le32(100), {84, 0, 0xFF, 0xFF}, Bytes("CK"), {1, 2, 3}}), "65535"},
      {"compressed block larger than the file", Join({zipHeader, Le32(20), {84, 0, 5, 0}, Bytes("CK"), {1, 2, 3}}),
       "84"},
      {"compressed block that does not inflate",
       Join({zipHeader, Le32(20), {4, 0, 5, 0}, Bytes("CK"), {0xFF, 0xFF, 0xFF}}), "4"},
  };
}

TEST(XFileDamaged, EachFaultFailsWithOneLogLineNamingTheFileAndTheNumber) {
  for (const DamagedCase& damaged : DamagedCases()) {
    SCOPED_TRACE(damaged.fault);
    // A new file object for each case, so nothing an earlier case left behind can change the
    // result.
    auto file = MakeXFile();
    ComPtr<ID3DXFileEnumObject> top;
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenXFile(file.get(), damaged.file, top, "bad.x"), D3DXFERR_BADFILE);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(top);
    // Counting newlines proves that the fault was reported once, not again by each level the
    // failure passes through.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("bad.x"), std::string::npos) << log;
    EXPECT_NE(log.find(damaged.number), std::string::npos) << log;
  }
}

TEST(XFileDamaged, EveryCutOfAGoodFileFailsCleanlyInEachEncoding) {
  for (XEncoding encoding : {XEncoding::Text, XEncoding::Binary, XEncoding::Compressed}) {
    const std::vector<uint8_t> whole = EncodeXFile(SmallMeshTree(), encoding);
    auto file = MakeXFile();
    ComPtr<ID3DXFileEnumObject> top;
    // The uncut file has to open first; otherwise the failures of its cuts would prove nothing.
    ASSERT_EQ(OpenXFile(file.get(), whole, top), S_OK);
    // A bare header is an empty file, and text may lose the blanks after its last object.
    const auto lastBrace = std::find(whole.rbegin(), whole.rend(), '}');
    // Counts the bytes after the last brace: a text ending in "}" and a newline gives 1. The loop
    // then stops short of the cut that loses only that newline, which would still open, so its
    // longest cut is the one without the brace. In the other encodings each byte counts, and a
    // 0x7D there need not be a brace.
    const size_t closed = encoding == XEncoding::Text ? static_cast<size_t>(lastBrace - whole.rbegin()) : 0;
    for (size_t length = 0; length < whole.size() - closed; ++length) {
      // From 16 bytes on, a cut with only blanks after the header is a valid empty file and is
      // skipped. A compressed file gets no such pass, because its header must be followed by
      // sizes: cut at 16 it has to fail.
      const bool bareHeader = encoding != XEncoding::Compressed && length >= 16 &&
                              std::all_of(whole.begin() + 16, whole.begin() + static_cast<std::ptrdiff_t>(length),
                                          [](uint8_t c) { return c == '\n' || c == ' '; });
      if (bareHeader) continue;
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      // Captured only to keep one log line per cut out of the test's output; the text is thrown
      // away.
      testing::internal::CaptureStderr();
      const HRESULT hr = OpenXFile(file.get(), cut, top, "cut.x");
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(hr, D3DXFERR_BADFILE) << "encoding " << static_cast<int>(encoding) << ", length " << length;
    }
  }
}

TEST(XFileDamaged, AFileWithoutObjectsOpensEmpty) {
  auto file = MakeXFile();
  ComPtr<ID3DXFileEnumObject> top;
  ASSERT_EQ(OpenXFile(file.get(), Bytes("xof 0303txt 0032\n# nothing\n"), top), S_OK);
  // Starts at 1 so that the 0 below can only have come from the call.
  size_t count = 1;
  top->GetChildren(&count);
  EXPECT_EQ(count, 0u);
}

}  // namespace
