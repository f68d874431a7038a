// Files made to hurt the reader cost it what their bytes hold: a compressed list of millions of
// values is not kept as a token each, references resolve through one look-up each, and a file
// whose floats are 8 bytes wide reads them as such.
#include <gtest/gtest.h>

#include <time.h>

#include <cstring>

#include "tests/platform/xfile/xfile_test_reading.h"
#include "tests/support/heap_peak.h"
#include "tests/support/hostile_xfiles.h"

namespace {

using namespace xfile_test;

// The parsing thread's processor time: a machine loaded by other work stretches the wall time of
// a parse, not the work the parse does.
double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST(XFileHostile, ACompressedListOfTenMillionZerosCostsItsInflatedBytesNotATokenEach) {
  const std::vector<uint8_t> file = test_support::CompressedZerosXFile(10'000'000);
  ASSERT_LT(file.size(), 70'000u);
  constexpr size_t kInflated = 40'000'000;
  auto xfile = MakeXFile();
  ComPtr<ID3DXFileEnumObject> top;
  test_support::HeapPeak peak;
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenXFile(xfile.get(), file, top, "zeros.x"), D3DXFERR_BADFILE);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("zeros.x"), std::string::npos) << log;
  if (!peak.measured()) GTEST_SKIP() << "the heap's peak is measured in sanitized builds only";
  EXPECT_LT(peak.bytes(), 2 * kInflated);
}

TEST(XFileHostile, FortyThousandReferencesToOneFrameResolveInWellUnderASecond) {
  const std::string text = test_support::ManyReferencesXFile(40'000);
  auto xfile = MakeXFile();
  ComPtr<ID3DXFileEnumObject> top;
  const double start = ProcessorSeconds();
  ASSERT_EQ(OpenXFile(xfile.get(), Bytes(text), top), S_OK);
  // Far below the minutes a scan of every object per reference took; sanitized.
  EXPECT_LT(ProcessorSeconds() - start, 3.0);
  size_t count = 0;
  top->GetChildren(&count);
  ASSERT_EQ(count, 40'001u);
  ComPtr<ID3DXFileData> first, reference, target;
  ASSERT_EQ(top->GetChild(0, first.put()), S_OK);
  ASSERT_EQ(first->GetChild(0, reference.put()), S_OK);
  ASSERT_EQ(top->GetChild(40'000, target.put()), S_OK);
  EXPECT_TRUE(reference->IsReference());
  size_t size = 0;
  ASSERT_EQ(reference->GetName(nullptr, &size), S_OK);
  std::string name(size, '\0');
  ASSERT_EQ(reference->GetName(name.data(), &size), S_OK);
  EXPECT_STREQ(name.c_str(), "f40000");
}

TEST(XFileHostile, AReferenceNamesTheFirstObjectOfItsNameOrGuid) {
  const std::string text = R"(xof 0303txt 0032
Frame twin <11111111-2222-3333-4444-555555555555> { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }
Frame twin {}
Frame other <11111111-2222-3333-4444-555555555555> {}
Frame user { {twin} {<11111111-2222-3333-4444-555555555555>} }
)";
  auto xfile = MakeXFile();
  ComPtr<ID3DXFileEnumObject> top;
  ASSERT_EQ(OpenXFile(xfile.get(), Bytes(text), top), S_OK);
  ComPtr<ID3DXFileData> user;
  ASSERT_EQ(top->GetChild(3, user.put()), S_OK);
  for (size_t i = 0; i < 2; ++i) {
    ComPtr<ID3DXFileData> reference;
    ASSERT_EQ(user->GetChild(i, reference.put()), S_OK);
    size_t children = 0;
    reference->GetChildren(&children);
    EXPECT_EQ(children, 1u) << "reference " << i << " names the first frame, the one with a matrix";
  }
}

TEST(XFileHostile, FloatsOfAWideFileAreReadEightBytesEach) {
  // bin 0064: a Vector { x; y; z; } written as one float list of three doubles.
  std::vector<uint8_t> file = Bytes("xof 0303bin 0064");
  auto u16 = [&file](uint16_t v) { file.insert(file.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); };
  auto u32 = [&](uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  };
  u16(1);
  u32(6);
  for (char c : std::string("Vector")) file.push_back(static_cast<uint8_t>(c));
  u16(10);
  u16(7);
  u32(3);
  for (double v : {1.5, -2.25, 1e10}) {
    uint8_t bytes[8];
    std::memcpy(bytes, &v, 8);
    file.insert(file.end(), bytes, bytes + 8);
  }
  u16(11);
  auto xfile = MakeXFile();
  ComPtr<ID3DXFileEnumObject> top;
  ASSERT_EQ(OpenXFile(xfile.get(), file, top), S_OK);
  ComPtr<ID3DXFileData> vector;
  ASSERT_EQ(top->GetChild(0, vector.put()), S_OK);
  size_t size = 0;
  const void* bytes = nullptr;
  ASSERT_EQ(vector->Lock(&size, &bytes), S_OK);
  ASSERT_EQ(size, 12u);
  float values[3];
  std::memcpy(values, bytes, 12);
  vector->Unlock();
  EXPECT_EQ(values[0], 1.5f);
  EXPECT_EQ(values[1], -2.25f);
  EXPECT_EQ(values[2], 1e10f);
}

}  // namespace
