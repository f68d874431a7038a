#include <cstdio>

#include "tools/data/commands.h"

int RunPakCommand(int, char**) {
  std::fputs("marrowen-data: 'pak' is not available yet\n", stderr);
  return 2;
}
