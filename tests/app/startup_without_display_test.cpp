// Without a display SDL falls back to a driver that shows nothing. The game then used to answer
// the network question for the user and wait for ever in a launcher nobody could see, holding
// the single-instance lock: now it says why in its log and ends with 1, the lock let go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/instance_lock.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Utf16(const std::string& ascii) {
  std::string bytes;
  for (char c : ascii) bytes += {c, '\0'};
  return bytes;
}

TEST(StartupWithoutDisplay, EndsWithOneAndSaysWhyInsteadOfWaitingUnseen) {
  const test_support::SavedEnvironment environment;
  test_support::TempFolder folder;
  // No driver asked for, and no display or compositor to be found.
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_RUNTIME_DIR");
  setenv("DISPLAY", ":1999", 1);
  setenv("XDG_CACHE_HOME", (folder.path() / "home" / "cache").c_str(), 1);

  // A start-up that waits is killed after a minute, which fails the test.
  const test_support::ProgramRun run =
      test_support::RunProgram({"/usr/bin/timeout", "-s", "KILL", "60", MARROWEN_GAME}, folder.path(),
                               folder.path() / "home");

  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::filesystem::path written = folder.path() / "home" / "data" / "Ostrelan" / "marrowen_1";
  const std::string log = folder.read("home/data/Ostrelan/marrowen_1/marrowen_1.log");
  EXPECT_NE(log.find(Utf16("Start-up ended: no display could be opened (DISPLAY=:1999)")), std::string::npos);
  // Nobody was asked, so no answer is stored.
  const std::filesystem::path settings = folder.path() / "home" / "config" / "Ostrelan" / "registry.txt";
  if (std::filesystem::exists(settings)) {
    EXPECT_EQ(folder.read("home/config/Ostrelan/registry.txt").find("ConnectNetwork"), std::string::npos);
  }
  platform::win::InstanceLock next;
  EXPECT_TRUE(next.acquire((written / "instance.lock").string()));
}

}  // namespace
