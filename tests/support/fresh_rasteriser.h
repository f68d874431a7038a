#pragma once
// The text rasteriser started afresh for a test and put back as it was when it goes away. Its
// font cache keeps whatever was asked of it, including fonts that could not be made while it was
// stopped, so a test that draws text starts from an empty cache.
#include <gtest/gtest.h>

#include "device/text/gdiplus_layer.h"

namespace test_support {

class FreshRasteriser {
 public:
  FreshRasteriser() : was_started_(GDIPLUS::IsStarted()) {
    GDIPLUS::Terminate();
    EXPECT_TRUE(GDIPLUS::Initialize());
  }
  ~FreshRasteriser() {
    GDIPLUS::Terminate();
    if (was_started_) GDIPLUS::Initialize();
  }
  FreshRasteriser(const FreshRasteriser&) = delete;
  FreshRasteriser& operator=(const FreshRasteriser&) = delete;

 private:
  bool was_started_;
};

}  // namespace test_support
