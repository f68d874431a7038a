// Shared objects that know their weak self inside their constructor.
#include "scene/node/pre_shared.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Points at the test's own variables, so both the weak references and the destructor count can be
// read after the widget is gone.
struct probe_t {
  std::vector<std::weak_ptr<void>>* seen = nullptr;
  int* destroyed = nullptr;
};

class widget_t : public velkor::pre_shared::enable_pre_shared_from_this<widget_t> {
 public:
  // The weak self comes ahead of the arguments the caller gave to make(). The base is initialized
  // with it before the body runs, which is why weak_from_this() already works there.
  widget_t(std::weak_ptr<widget_t> self, probe_t probe, bool fail)
      : enable_pre_shared_from_this(std::move(self)), destroyed_(probe.destroyed) {
    // Recorded before the throw below, so a failed construction leaves a weak reference to examine
    // too.
    probe.seen->push_back(weak_from_this());
    // Registration with the core comes last, after every step that can throw.
    if (fail) throw std::runtime_error("construction failed");
  }
  ~widget_t() { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST(PreShared, TheWeakSelfWorksInTheConstructorAndAfterIt) {
  std::vector<std::weak_ptr<void>> seen;
  int destroyed = 0;
  std::shared_ptr<widget_t> made = velkor::pre_shared::make<widget_t>(probe_t{&seen, &destroyed}, false);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].lock(), made) << "the constructor saw the object it became";
  EXPECT_EQ(made->shared_from_this(), made);
  // The temporaries from lock() and shared_from_this() are gone by now, so a count of 1 shows that
  // construction left no extra strong reference behind.
  EXPECT_EQ(made.use_count(), 1);
  made.reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(seen[0].expired());
}

TEST(PreShared, AThrowingConstructorFreesItsBlockAndDestroysNothing) {
  std::vector<std::weak_ptr<void>> seen;
  int destroyed = 0;
  EXPECT_THROW(velkor::pre_shared::make<widget_t>(probe_t{&seen, &destroyed}, true), std::runtime_error);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].expired()) << "nobody is left holding the half-built object";
  EXPECT_EQ(destroyed, 0) << "the destructor of an object never built does not run";
}

}  // namespace
