#!/bin/sh
cd "$(dirname "$0")/build-test" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp:print_suppressions=0" \
  HOME=$PWD/test-home XDG_DATA_HOME=$PWD/test-home/data XDG_CONFIG_HOME=$PWD/test-home/config "$@"
