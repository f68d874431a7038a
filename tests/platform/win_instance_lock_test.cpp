#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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

// SDL shows an X11 message box from a child made by fork(). When the program was killed with
// its box up, the child kept the lock and every later start ended at once.
TEST(WinInstanceLock, AChildForkedByTheHolderDoesNotKeepItAfterTheHolderEnds) {
  test_support::TempFolder folder;
  const std::string path = (folder.path() / "instance.lock").string();
  int box_pid_pipe[2];
  ASSERT_EQ(pipe(box_pid_pipe), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    win::InstanceLock lock;
    if (!lock.acquire(path)) _exit(2);
    if (fork() == 0) {
      // Told once fork() has returned here, when the child's share of the lock is settled.
      const pid_t box = getpid();
      if (write(box_pid_pipe[1], &box, sizeof box) != sizeof box) _exit(3);
      sleep(30);  // a box nobody answers
      _exit(0);
    }
    _exit(0);  // killed: the lock is never let go
  }
  close(box_pid_pipe[1]);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  pid_t box = 0;
  ASSERT_EQ(read(box_pid_pipe[0], &box, sizeof box), static_cast<ssize_t>(sizeof box));
  close(box_pid_pipe[0]);

  win::InstanceLock next;
  EXPECT_TRUE(next.acquire(path));
  kill(box, SIGKILL);
}
