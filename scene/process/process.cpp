/*
 * Gives update, draw and hook a default answer of true and keeps the stack entry from constructor
 * to destructor.
 */
#include "scene/process/process.h"

#include <cstring>

#include "scene/process/process_stack.h"

CProcess::CProcess(const char* process_name) : name(process_name ? process_name : "") {
  ProcessStack().push_back(this);
}

CProcess::~CProcess() {
  auto& stack = ProcessStack();
  // Searched rather than popped, since a process may be destroyed while others lie above it.
  for (auto it = stack.begin(); it != stack.end(); ++it) {
    if (*it == this) {
      stack.erase(it);
      break;
    }
  }
}

void CProcess::Release() {
  if (--refCount == 0) delete this;
}

bool CProcess::update(double) { return true; }
bool CProcess::draw() { return true; }
bool CProcess::hook(HWND, uint32_t, uintptr_t, intptr_t) { return true; }
void CProcess::reserved() {}

bool CProcess::is_named(const char* other) const {
  return other != nullptr && std::strcmp(name.c_str(), other) == 0;
}
