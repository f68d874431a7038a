#!/usr/bin/env bash
# run_each_alone.sh PROGRAM FILTER: runs each test of a GoogleTest program that FILTER selects in a
# process of its own, one after another; fails when any fails, naming it and the command that
# reruns it. ctest runs this for tests that run the game's whole main, which a process runs once.
set -uo pipefail
program=$1
filter=$2
status=0
suite=
while IFS= read -r line; do
  line=${line%%#*}
  line=${line%"${line##*[![:space:]]}"}
  [ -n "$line" ] || continue
  if [ "${line:0:1}" != " " ]; then
    suite=$line
    continue
  fi
  test="$suite${line#"${line%%[![:space:]]*}"}"
  if ! "$program" --gtest_filter="$test"; then
    status=1
    echo "FAILED alone: $test"
    echo "Rerun it: $program --gtest_filter='$test'"
  fi
done < <("$program" --gtest_list_tests --gtest_filter="$filter")
exit $status
