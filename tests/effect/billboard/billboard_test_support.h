#pragma once
// Small helpers of the billboard tests: a description, a billboard that counts what the batcher
// asks of it, and a fixture that starts and ends with an empty effect list.
#include <gtest/gtest.h>

#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "tests/effect/recording_effect.h"

namespace billboard_test {

inline SBillboardDesc Desc(float x = 0.0f, float y = 0.0f, float z = 0.0f, uint32_t color = 0xFF808080) {
  SBillboardDesc desc;
  desc.position = D3DXVECTOR3(x, y, z);
  desc.width = 1.0f;
  desc.height = 1.0f;
  desc.color = color;
  desc.uv[2] = 1.0f;
  desc.uv[3] = 1.0f;
  return desc;
}

class CountingBillboard : public CBillboard {
 public:
  CountingBillboard(double life, int layer = 0, bool* deleted = nullptr)
      : CBillboard(Desc(), layer, life), deleted_(deleted) {}
  ~CountingBillboard() override {
    if (deleted_ != nullptr) *deleted_ = true;
  }
  bool Update(double dt) override {
    steps.push_back(dt);
    return CBillboard::Update(dt);
  }
  int BuildVertices(void* out) override {
    ++builds;
    return CBillboard::BuildVertices(out);
  }

  std::vector<double> steps;
  int builds = 0;

 private:
  bool* deleted_;
};

class BillboardTest : public ::testing::Test {
 protected:
  void SetUp() override { effect_test::ResetEffectEngine(); }
  void TearDown() override { effect_test::ResetEffectEngine(); }
};

}  // namespace billboard_test
