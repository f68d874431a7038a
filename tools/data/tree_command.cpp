#include <cstdio>

#include "tools/data/commands.h"

int RunTreeCommand(int, char**) {
  std::fputs("marrowen-data: 'tree' is not available yet\n", stderr);
  return 2;
}
