#include <cstdio>

#include "tools/data/commands.h"

int RunCatCommand(int, char**) {
  std::fputs("marrowen-data: 'cat' is not available yet\n", stderr);
  return 2;
}
