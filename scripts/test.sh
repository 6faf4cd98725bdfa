#!/usr/bin/env bash
# The test command. Installs what is missing, then, each step in its own build folder and with
# every warning an error:
#   1. build/       the normal build with the benchmarks (built, not run); every test; the
#                   panel contract once more on a virtual X display, where drags work.
#   2. build-asan/  everything again with AddressSanitizer and UndefinedBehaviorSanitizer; every
#                   test, then the engine's and the companion's tests once more under each
#                   forced dispatch level. Any sanitizer report fails the run.
#   3. build-fuzz/  the fuzz targets (clang, libFuzzer, the same sanitizers); each runs for a
#                   few seconds from its seed corpus. Any finding fails the run.
# Each run of the tests ends with the tests it skipped and why; a run that matches no test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
step() { printf '\n== test.sh: %s\n' "$*"; }
# A skipped test passes, so each run ends with the list of its skips and their reasons (from
# ctest's log in the current folder). A kernel level that this processor lacks went untested
# as a whole: that is said loudly.
reportskips() {
  local log=Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  local skips
  skips=$(awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
    /: Skipped$/ { grab = 1; why = ""; next }
    grab && /^\[  SKIPPED \]/ {
      grab = 0
      printf "  %s: %s\n", name, (why == "" ? "(no reason given)" : why)
      next
    }
    grab { why = why (why == "" ? "" : " ") $0 }
  ' "$log")
  if [ -z "$skips" ]; then
    echo "test.sh: no test skipped"
    return 0
  fi
  echo "test.sh: skipped tests (they passed without running):"
  printf '%s\n' "$skips"
  local level
  for level in $(printf '%s\n' "$skips" | sed -n 's/.*this processor lacks \([A-Za-z0-9]*\).*/\1/p' |
    sort -u); do
    printf '\n%s\n' "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"
    printf '!!! test.sh: THE %s KERNELS WENT UNTESTED: this processor lacks %s\n' \
      "$(printf '%s' "$level" | tr '[:lower:]' '[:upper:]')" "$level"
    printf '%s\n' "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"
  done
}
# A step whose label or name filter matches no test fails instead of passing empty.
runctest() {
  local status=0
  ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 600 "$@" || status=$?
  reportskips
  return $status
}

step "normal build and tests (build/)"
# The benchmarks are built (never run here), so that they cannot stop compiling unseen.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEXITALLY_BUILD_TESTS=ON \
  -DLEXITALLY_BUILD_BENCH=ON -DLEXITALLY_WERROR=ON
cmake --build build -j "$jobs"
(cd build && runctest)

step "the panel contract on a virtual display (build/)"
# Offscreen Qt performs no drag and drop, so there the contract's drag case skips; under a
# virtual X display it runs, and here no case of the contract may skip.
(
  cd build
  QT_QPA_PLATFORM=xcb xvfb-run -a ./platform_tests --gtest_filter='MemoContract.*' |
    tee contract.log
  if grep -q '^\[  SKIPPED \]' contract.log; then
    echo "test.sh: a case of the panel contract skipped on the virtual display" >&2
    exit 1
  fi
)

step "sanitized build and tests (build-asan/)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXITALLY_BUILD_TESTS=ON \
  -DLEXITALLY_WERROR=ON -DLEXITALLY_SANITIZE=address,undefined
cmake --build build-asan -j "$jobs"
# AddressSanitizer's reports also go to files, and UndefinedBehaviorSanitizer's are looked for
# in the tests' output, so that a report from a program a test starts and does not check fails
# the run too. The options built into the programs (tests/sanitizers/defaults.cpp) still apply.
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
sanitized() {
  local status=0
  ASAN_OPTIONS="log_path=$reports/asan" runctest "$@" || status=1
  if grep -h -B2 -A20 -E "runtime error:|ERROR: [A-Za-z]+Sanitizer" \
    Testing/Temporary/LastTest*.log >"$reports/in-test-output" 2>/dev/null; then
    status=1
  else
    rm -f "$reports/in-test-output"
  fi
  return $status
}
status=0
(
  cd build-asan
  sanitized || exit 1
  # The tests run per level in-process skip the other levels when one is forced: left out.
  for level in ssse3 portable; do
    step "sanitized engine and companion tests, LEXITALLY_SIMD=$level"
    others=$(printf '%s\n' portable ssse3 avx2 | grep -vx "$level" | paste -sd '|')
    LEXITALLY_SIMD=$level sanitized -L '^(engine|cli)$' -E "^Levels/.*/($others)( |$)" || exit 1
  done
) || status=1
if compgen -G "$reports/*" >/dev/null; then
  step "sanitizer reports"
  for f in "$reports"/*; do
    printf -- '--- %s\n' "$f"
    cat "$f"
  done
  status=1
fi
if [ $status -ne 0 ]; then
  echo "test.sh: the sanitized run failed" >&2
  exit 1
fi

step "fuzz targets, a bounded run of each (build-fuzz/)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLEXITALLY_BUILD_TESTS=OFF -DLEXITALLY_BUILD_FUZZ=ON -DLEXITALLY_WERROR=ON \
  -DLEXITALLY_SANITIZE=address,undefined
cmake --build build-fuzz -j "$jobs" --target fuzzers
(cd build-fuzz && runctest -L '^fuzz$')
