#include <cstdio>

#include "tools/data/commands.h"

int RunZfCommand(int, char**) {
  std::fputs("marrowen-data: 'zf' is not available yet\n", stderr);
  return 2;
}
