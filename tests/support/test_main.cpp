// The main of every test program. Under LeakSanitizer the leak check runs here, once the tests
// have ended and while every thread is still in a steady state: the check the sanitizer makes
// at exit runs its tracer while graphics and sound threads are being torn down, and that tracer
// crashes now and then on a thread in the middle of exiting, failing a test that passed.
//
// ctest runs a program as a few shards of shuffled tests (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX,
// --gtest_shuffle). When a test fails, the program names it with its shard and prints the
// commands that rerun the shard in the same order and the test alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

static bool g_leaksAlreadyChecked = false;
extern "C" int __lsan_is_turned_off() { return g_leaksAlreadyChecked ? 1 : 0; }

// The sanitizer's record of dynamic TLS blocks goes stale against this C library: the tracer
// then reads a block at a bogus address and crashes, depending on nothing but the program's
// layout.
// The allocator keeps the pages of freed blocks instead of handing them back to the system every
// few seconds: each hand-back is an madvise whose TLB flush interrupts every core the process
// ran on, and the next allocations fault the pages in again, about a fifth of the processor time
// of a whole-game test. The checks are the same; the environment's options still take precedence.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0:allocator_release_to_os_interval_ms=-1";
}
#endif

namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class RerunCommands : public testing::EmptyTestEventListener {
 public:
  explicit RerunCommands(std::string program) : program_(std::move(program)) {}

  // GoogleTest moves the seed on at the end of each iteration: the one that ordered it is kept.
  void OnTestIterationStart(const testing::UnitTest& unit, int) override { seed_ = unit.random_seed(); }

  void OnTestEnd(const testing::TestInfo& test) override {
    if (test.result()->Failed()) failed_.push_back(std::string(test.test_suite_name()) + "." + test.name());
  }

  void OnTestProgramEnd(const testing::UnitTest&) override {
    if (failed_.empty()) return;
    const std::string shards = EnvironmentValue("GTEST_TOTAL_SHARDS");
    const std::string index = EnvironmentValue("GTEST_SHARD_INDEX");
    std::string shard = "the whole program";
    std::string shard_environment;
    if (!shards.empty() && !index.empty()) {
      shard = "shard " + index + " of " + shards + " (from 0)";
      shard_environment = "GTEST_TOTAL_SHARDS=" + shards + " GTEST_SHARD_INDEX=" + index + " ";
    }
    std::printf("\n%zu test(s) of %s failed in %s:\n", failed_.size(), program_.c_str(), shard.c_str());
    for (const std::string& name : failed_) std::printf("  %s\n", name.c_str());
    if (testing::GTEST_FLAG(shuffle)) {
      std::printf("Rerun the shard in the same order:\n  %s%s --gtest_shuffle --gtest_random_seed=%d\n",
                  shard_environment.c_str(), program_.c_str(), seed_);
    }
    std::printf("Rerun a test alone:\n");
    for (const std::string& name : failed_)
      std::printf("  %s --gtest_filter='%s'\n", program_.c_str(), name.c_str());
    std::fflush(stdout);
  }

 private:
  std::string program_;
  std::vector<std::string> failed_;
  int seed_ = 0;
};

// The program's own path, so that the printed commands work from any folder.
std::string ProgramPath(const char* argv0) {
  char resolved[4096];
  const ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
  if (length <= 0) return argv0;
  return std::string(resolved, static_cast<size_t>(length));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new RerunCommands(ProgramPath(argv[0])));
  int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
  if (__lsan_do_recoverable_leak_check() != 0) result = 1;
  g_leaksAlreadyChecked = true;
#endif
  return result;
}
