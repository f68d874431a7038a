// The walk down the process stack beneath a scene: scenes and the system menu are passed over,
// the first other process runs, and a resting process ends the walk.
#include "script/process/process_beneath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/process/process.h"
#include "scene/process/process_stack.h"

namespace {

std::vector<std::string> updated;

class Recorder : public CProcess {
 public:
  explicit Recorder(const char* name, uint8_t is_active = 1) : CProcess(name) { active = is_active; }
  bool update(double) override {
    updated.push_back(name);
    return true;
  }
};

TEST(ProcessBeneathScene, TheFirstProcessBelowTheScenesAndTheSystemMenuRuns) {
  struct Layer {
    const char* name;
    bool active;
  };
  struct Case {
    std::vector<Layer> stack;  // bottom first
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{{"Title", true}, {"Script", true}}, {"Title"}},
      {{{"Camp", true}, {"Title", true}, {"Script", true}, {"SystemMenu", true}, {"Script", true}}, {"Title"}},
      {{{"Camp", true}, {"Title", false}, {"Script", true}}, {}},   // the resting title stops the walk
      {{{"Camp", true}, {"Script", false}, {"Script", true}}, {}},  // so does a resting scene
      {{{"Script", true}, {"Script", true}}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    updated.clear();
    std::vector<std::unique_ptr<Recorder>> processes;
    for (const Layer& layer : c.stack) processes.push_back(std::make_unique<Recorder>(layer.name, layer.active));
    EXPECT_EQ(UpdateProcessBeneathScene(0.5), !c.expected.empty()) << c.stack.size();
    EXPECT_EQ(updated, c.expected) << c.stack.size();
    while (!processes.empty()) processes.pop_back();  // top first, as they were pushed
  }
}

}  // namespace
