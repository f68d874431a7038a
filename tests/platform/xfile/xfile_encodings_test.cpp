// One model description written as text, binary and compressed reads back to the same objects
// with the same bytes, and those bytes are the ones the description asks for.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/xfile/xfile_test_reading.h"
#include "tools/xfile_writer/figure_tree.h"

namespace {

using namespace xfile_test;
using xfile_writer::XEncoding;

// The expected bytes in the tests below are worked out from these lines, so a changed number here
// has to be changed there too. The cylinder, tied to both upper and lower, is what gives the skin
// vertices with two bones.
const char kArmDescription[] = R"(
ticks 30
transform 2 2 2 0 90 0 1 0 -1
frame root - 0 0 0
frame upper root 0 1 0 0 0 90
frame lower upper 1 0 0
mesh arm root
material skin 1 0.5 0.25 1 arm.png
material "" 0 0 0 1
materialname flesh
materialname bone
box 0 0.5 0 0.2 1 0.2 0 upper
cylinder 0.5 1 0 0.1 0.6 5 1 upper lower
set SWING
key upper rotation 0 1 0 0 0
key upper rotation 30 0 0 0 1
key lower scale 15 1 2 1
keytable SWING 2
sound SWING 10 1
event SWING 20 3 99
set EMPTY
keytable EMPTY 0
)";

std::vector<uint8_t> WriteArm(XEncoding encoding) {
  xfile_writer::FigureDescription figure;
  std::string error;
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
  // that returns one.
  EXPECT_TRUE(xfile_writer::ReadFigureDescription(SplitDescription(kArmDescription), figure, error)) << error;
  return xfile_writer::EncodeXFile(xfile_writer::BuildFigureTree(figure), encoding);
}

// Gives an empty string when the file does not open. The comparing test stops on an empty text
// result first, so two failed reads cannot pass for equal.
std::string FlattenArm(XEncoding encoding) {
  auto file = MakeXFile();
  ComPtr<ID3DXFileEnumObject> top;
  EXPECT_EQ(OpenXFile(file.get(), WriteArm(encoding), top), S_OK);
  return top ? FlattenXFile(top.get()) : std::string();
}

std::string Hex(const std::string& bytes) {
  std::string out;
  // Taken as unsigned char: a signed byte of 0x80 or more would widen to a negative int and print
  // as ffffff80, which does not fit the two digits and NUL of the buffer.
  for (unsigned char c : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    out += hex;
  }
  return out;
}
// Appends the raw bytes of each value in argument order with no padding. The argument's type sets
// the width, so 30u gives four bytes, 1e000000 in hex on a little-endian machine, while
// uint16_t{2} gives two.
template <class... T>
std::string Packed(T... values) {
  std::string out;
  ((out.append(reinterpret_cast<const char*>(&values), sizeof values)), ...);
  return out;
}

TEST(XFileEncodings, TextBinaryAndCompressedReadBackToTheSameObjects) {
  const std::string text = FlattenArm(XEncoding::Text);
  ASSERT_FALSE(text.empty());
  for (XEncoding encoding : {XEncoding::Binary, XEncoding::Compressed}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    EXPECT_EQ(FlattenArm(encoding), text);
  }
}

TEST(XFileEncodings, TheDescriptionsBlocksHoldWhatItSays) {
  const std::string flat = FlattenArm(XEncoding::Compressed);
  // Strings are built with explicit lengths so that their NULs are kept: "SWING" takes 6 bytes. In
  // the key table, mode 2 and count 2 are followed by rows of three: "sound SWING 10 1" becomes
  // 10,0,1 and "event SWING 20 3 99" becomes 20,3,99. A table without keys still carries its name,
  // mode and a count of 0.
  const struct {
    const char* what;
    std::string line;
  } expected[] = {
      {"transform", "0 DC2BED6E-02A4-41C5-98E9-A38269DE0459 \"\" " +
                        Hex(Packed(2.f, 2.f, 2.f, 0.f, 90.f, 0.f, 1.f, 0.f, -1.f))},
      {"ticks", "0 9E415A43-7BA6-4A73-8743-B73D47E88476 \"\" " + Hex(Packed(30u))},
      {"key table", "0 46787183-A277-4CCB-B4FB-FA4ECA5676F6 \"\" " +
                        Hex(std::string("SWING", 6) + Packed(2u, 2u, 10u, 0u, 1u, 20u, 3u, 99u))},
      {"empty key table", "0 46787183-A277-4CCB-B4FB-FA4ECA5676F6 \"\" " +
                              Hex(std::string("EMPTY", 6) + Packed(0u, 0u))},
      {"material names", "DC475F64-B932-4F21-95D2-9254B8D0157D \"\" " +
                             Hex(Packed(2u) + std::string("flesh\0bone\0", 11))},
      {"texture", "A42790E1-7810-11CF-8F52-0040333594A3 \"\" " + Hex(std::string("arm.png", 8))},
      {"skin header: two bones, two a vertex", "3CF169CE-FF7C-44AB-93C0-F78F62D172E2 \"\" " +
                                                   Hex(Packed(uint16_t{2}, uint16_t{2}, uint16_t{2}))},
      {"scale key", "10DD46A8-775B-11CF-8F52-0040333594A3 \"\" " + Hex(Packed(1u, 1u, 15u, 3u, 1.f, 2.f, 1.f))},
      {"frame reference of an animation", "3D82AB46-62DA-11CF-AB39-0020AF71E433 \"lower\" ref"},
      {"set", "3D82AB50-62DA-11CF-AB39-0020AF71E433 \"SWING\""},
      {"unnamed material", "3D82AB4D-62DA-11CF-AB39-0020AF71E433 \"\" "},
  };
  // Each line is looked for anywhere in the flattened text, so these checks do not depend on the
  // order of the objects.
  for (const auto& entry : expected) EXPECT_NE(flat.find(entry.line), std::string::npos) << entry.what << "\n" << flat;
}

TEST(XFileEncodings, SkinOffsetsUndoTheBonesPlaceInTheBindPose) {
  auto file = MakeXFile();
  ComPtr<ID3DXFileEnumObject> top;
  ASSERT_EQ(OpenXFile(file.get(), WriteArm(XEncoding::Binary), top), S_OK);
  ComPtr<ID3DXFileData> root, mesh, weights;
  top->GetChild(1, root.put());
  root->GetChild(1, mesh.put());
  size_t children = 0;
  mesh->GetChildren(&children);
  ASSERT_EQ(mesh->GetChild(children - 1, weights.put()), S_OK);  // the lower bone's weights
  size_t size = 0;
  const void* data = nullptr;
  weights->Lock(&size, &data);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Guards the choice of the last child: the offsets below hold only if the name is "lower", five
  // letters and a NUL.
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(bytes)), "lower");
  uint32_t count = 0;
  // The count starts at byte 6, which is not aligned for a uint32_t, so it is copied out and not
  // read through a cast pointer.
  std::memcpy(&count, bytes + 6, 4);
  // Name 6, count 4, then a four-byte index and a four-byte weight per vertex, then the 4 by 4
  // matrix of floats, 64 bytes.
  ASSERT_EQ(size, 6 + 4 + count * 8 + 64u);
  float offset[16];
  std::memcpy(offset, bytes + 10 + count * 8, sizeof offset);
  // "lower" sits at (1,0,0) in "upper", which is turned 90 degrees about Z and raised by 1: the
  // bone's origin is at (0,2,0) in the model, so its offset takes (0,2,0) back to the origin.
  const float origin[3] = {0, 2, 0};
  for (int c = 0; c < 3; ++c) {
    // A row vector times the matrix: rows start at elements 0, 4 and 8, and the translation is in
    // 12 to 14.
    const float moved = origin[0] * offset[c] + origin[1] * offset[4 + c] + origin[2] * offset[8 + c] + offset[12 + c];
    EXPECT_NEAR(moved, 0.f, 1e-5f) << c;
  }
}

}  // namespace
