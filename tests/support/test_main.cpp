// The main of every test program. Under LeakSanitizer the leak check runs here, once the tests
// have ended and while every thread is still in a steady state: the check the sanitizer makes
// at exit runs its tracer while graphics and sound threads are being torn down, and that tracer
// crashes now and then on a thread in the middle of exiting, failing a test that passed.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

static bool g_leaksAlreadyChecked = false;
extern "C" int __lsan_is_turned_off() { return g_leaksAlreadyChecked ? 1 : 0; }

// The sanitizer's record of dynamic TLS blocks goes stale against this C library: the tracer
// then reads a block at a bogus address and crashes, depending on nothing but the program's
// layout. The environment's options still take precedence.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
  if (__lsan_do_recoverable_leak_check() != 0) result = 1;
  g_leaksAlreadyChecked = true;
#endif
  return result;
}
