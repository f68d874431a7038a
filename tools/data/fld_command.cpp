#include <cstdio>

#include "tools/data/commands.h"

int RunFldCommand(int, char**) {
  std::fputs("marrowen-data: 'fld' is not available yet\n", stderr);
  return 2;
}
