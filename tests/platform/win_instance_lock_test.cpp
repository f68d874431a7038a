#include <gtest/gtest.h>

#include "platform/win/instance_lock.h"
#include "tests/support/temp_folder.h"

namespace win = platform::win;

TEST(WinInstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  test_support::TempFolder folder;
  const std::string path = (folder.path() / "sub" / "instance.lock").string();
  win::InstanceLock first;
  win::InstanceLock second;
  ASSERT_TRUE(first.acquire(path));  // creates the missing folder
  EXPECT_TRUE(first.held());
  EXPECT_FALSE(second.acquire(path));
  EXPECT_FALSE(second.held());
  first.release();
  EXPECT_TRUE(second.acquire(path));
}

TEST(WinInstanceLock, TheLockEndsWithItsHolder) {
  test_support::TempFolder folder;
  const std::string path = (folder.path() / "instance.lock").string();
  {
    win::InstanceLock gone;
    ASSERT_TRUE(gone.acquire(path));
  }
  win::InstanceLock next;
  EXPECT_TRUE(next.acquire(path));
}

TEST(WinInstanceLock, AnUnopenableFileFails) {
  win::InstanceLock lock;
  EXPECT_FALSE(lock.acquire("/proc/no-such-folder/instance.lock"));
  EXPECT_FALSE(lock.held());
}
