#include "vlib/log.h"

int main() {
  LogPrintf("marrowen: start");
  return 0;
}
