#pragma once
// A script host with the whole registered vocabulary, and the table check every binding test
// makes of its argument errors.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace binding_test {

// Starts the script host with every binding registered.
void StartHostWithBindings();

// A call and the argument error it raises, without the chunk's "test:1: " prefix.
struct ArgumentCheck {
  const char* call;
  const char* text;
};

// `Host` is a script host fixture (script_test::ScriptHostTest or one built on it).
template <class Host>
class BindingTest : public Host {
 protected:
  // Starts the host with the bindings registered, after writing `global_script` as "_global"
  // when one is given.
  void StartWithBindings(const char* global_script = nullptr) {
    if (global_script != nullptr) this->WriteScript("_global", global_script);
    StartHostWithBindings();
  }
  void ExpectArgumentErrors(std::initializer_list<ArgumentCheck> checks) {
    for (const ArgumentCheck& check : checks)
      EXPECT_EQ(this->Run(check.call), std::string("test:1: ") + check.text) << check.call;
  }
};

}  // namespace binding_test
