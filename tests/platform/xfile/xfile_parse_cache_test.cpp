// X files read while a parse cache is open: the same bytes with the same templates registered
// give what a fresh parse gives and are parsed once; another template set, a template a file
// declared for itself and a damaged file are never taken from what was kept; the cache lives as
// long as the outermost one.
#include "platform/gfx/xfile/xfile_parse_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/xfile/xfile_test_reading.h"

namespace {

using namespace xfile_test;
using platform::xfile::XFileParseCache;

const char kPlainFile[] = R"(xof 0303txt 0032
Frame root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Mesh tile { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,2;; MeshMaterialName { 1; "floor"; } }
}
)";

// Declares a template of its own and uses it.
const char kDeclaringFile[] = R"(xof 0303txt 0032
template Marker { <0F3A8E50-0C9B-4C4E-9E0B-5B1F7E2A3C11> DWORD value; }
Marker first { 7; }
)";

// Uses that template without declaring it.
const char kUndeclaredFile[] = R"(xof 0303txt 0032
Marker second { 8; }
)";

// The flattened file, or the failure code as text.
std::string Read(ID3DXFile* file, const char* text) {
  ComPtr<ID3DXFileEnumObject> top;
  const HRESULT result = OpenXFile(file, Bytes(text), top);
  if (FAILED(result)) return "failed " + std::to_string(static_cast<uint32_t>(result));
  return FlattenXFile(top.get());
}

ComPtr<ID3DXFile> StandardTemplatesOnly() {
  ComPtr<ID3DXFile> file;
  D3DXFileCreate(file.put());
  file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
  return file;
}

TEST(XFileParseCache, TheSameBytesAndTemplatesGiveWhatAFreshParseGivesAndAreParsedOnce) {
  const std::string fresh = Read(MakeXFile().get(), kPlainFile);
  ASSERT_NE(fresh.find("\"tile\""), std::string::npos) << fresh;
  const XFileParseCache cache;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(MakeXFile().get(), kPlainFile), fresh);
  EXPECT_EQ(XFileParseCache::DocumentsKept(), 1u);
  EXPECT_EQ(XFileParseCache::DocumentsShared(), 2u);
}

TEST(XFileParseCache, ADocumentKeptForOneTemplateSetIsNotGivenToAnother) {
  const std::string withoutNames = Read(StandardTemplatesOnly().get(), kPlainFile);
  ASSERT_EQ(withoutNames.rfind("failed", 0), 0u) << withoutNames;
  const XFileParseCache cache;
  const std::string withNames = Read(MakeXFile().get(), kPlainFile);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Read(StandardTemplatesOnly().get(), kPlainFile), withoutNames);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Read(MakeXFile().get(), kPlainFile), withNames);
  EXPECT_EQ(XFileParseCache::DocumentsKept(), 1u);
  EXPECT_EQ(XFileParseCache::DocumentsShared(), 1u);
}

TEST(XFileParseCache, TemplatesAFileDeclaresServeThatFileOnlyAndFailuresAreReadAgain) {
  const ComPtr<ID3DXFile> file = MakeXFile();
  const std::string undeclared = Read(file.get(), kUndeclaredFile);
  ASSERT_EQ(undeclared.rfind("failed", 0), 0u) << undeclared;
  const XFileParseCache cache;
  for (int i = 0; i < 2; ++i) {
    testing::internal::CaptureStderr();
    EXPECT_NE(Read(file.get(), kDeclaringFile).find("\"first\""), std::string::npos);
    EXPECT_EQ(Read(file.get(), kUndeclaredFile), undeclared);
    EXPECT_EQ(Read(file.get(), "xof 0303txt 0032\nFrame open {\n"), undeclared);
    const std::string log = testing::internal::GetCapturedStderr();
    // Each failed read says so again.
    EXPECT_NE(log.find("X file test.x"), log.rfind("X file test.x")) << log;
  }
  EXPECT_EQ(XFileParseCache::DocumentsKept(), 1u);
  EXPECT_EQ(XFileParseCache::DocumentsShared(), 1u);
}

TEST(XFileParseCache, WhatIsKeptGoesWithTheOutermostCache) {
  EXPECT_EQ(XFileParseCache::DocumentsKept(), 0u);
  {
    const XFileParseCache outer;
    Read(MakeXFile().get(), kPlainFile);
    {
      const XFileParseCache inner;
      Read(MakeXFile().get(), kPlainFile);
      EXPECT_EQ(XFileParseCache::DocumentsShared(), 1u);
    }
    EXPECT_EQ(XFileParseCache::DocumentsKept(), 1u);
  }
  EXPECT_EQ(XFileParseCache::DocumentsKept(), 0u);
  // Without a cache nothing is kept.
  Read(MakeXFile().get(), kPlainFile);
  EXPECT_EQ(XFileParseCache::DocumentsKept(), 0u);
  const XFileParseCache again;
  Read(MakeXFile().get(), kPlainFile);
  EXPECT_EQ(XFileParseCache::DocumentsShared(), 0u);
}

}  // namespace
