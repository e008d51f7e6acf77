#!/usr/bin/env bash
# Sets up the machine, then builds and tests twice: the game built by g++, and the same
# suite built by clang under AddressSanitizer and UBSan (halting on the first error), whose
# build also makes the fuzz targets; then the fuzzers run briefly. Each step's time is
# printed at the end with the compiler cache's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/cores.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# A walk that lacks a tool it drives (Xvfb, xdotool, openbox, ffmpeg...) fails naming it here,
# where a test program run alone skips: the set-up installs every one of them.
export FLIMBS_REQUIRE_TOOLS=1

TIMES=()
timed() {
  local name="$1" start=$SECONDS
  shift
  "$@"
  TIMES+=("$(printf '%-22s %5d s' "$name" $((SECONDS - start)))")
}
report() {
  printf '%s\n' "test.sh: time per step" "${TIMES[@]}"
  # The size shown is the one tools/build.sh compiles with.
  if command -v ccache >/dev/null 2>&1; then CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}" ccache -s; fi
}
# The figures are printed however the command ends.
trap report EXIT
# Most process tests wait on paced games and X servers: several entries a core run at once,
# and the entries that keep a core busy count double (tests/CMakeLists.txt).
run_tests() {
  local dir="$1" per_core="$2"
  ctest --test-dir "$dir" --output-on-failure --parallel "$((per_core * $(usable_cores)))" --timeout 900
}

timed "set-up" bash tools/setup.sh

# The test command's builds carry no debug information beyond line tables (sanitizer
# reports) and compile in unity batches; the test programs' own code, which mostly calls the
# game's, is not optimised (its compile time outweighs its run time). A developer's own
# build keeps its settings.
BUILD_DIR="${FLIMBS_BUILD_DIR:-build}"
timed "build (g++)" env FLIMBS_BUILD_DIR="$BUILD_DIR" bash tools/build.sh -DFLIMBS_UNITY=ON -DFLIMBS_DEBUG_INFO=-g0 -DFLIMBS_TEST_OPTIMIZE=-O0
# Leaks inside system libraries are listed in tools/sanitizer/lsan.supp. The sanitizer build
# copies the generated art, sounds and clips from the g++ build instead of making them again.
# It compiles while the g++ tests run, at the lowest priority: it takes the processor time the
# walks leave while they wait on their games, and the tests keep the processor they ask for.
SANITIZE_DIR="${FLIMBS_SANITIZE_BUILD_DIR:-build-asan}"
CC_BIN="$(command -v clang-14 || command -v clang)"
CXX_BIN="$(command -v clang++-14 || command -v clang++)"
SANITIZE_LOG="$(mktemp)"
sanitizer_build() {
  nice -n 19 env CC="$CC_BIN" CXX="$CXX_BIN" FLIMBS_BUILD_DIR="$SANITIZE_DIR" bash tools/build.sh \
    -DFLIMBS_SANITIZE=ON -DFLIMBS_FUZZ=ON -DFLIMBS_BUILD_BENCH=OFF -DFLIMBS_UNITY=ON \
    -DFLIMBS_OPTIMIZE=-O1 -DFLIMBS_DEBUG_INFO=-g1 -DFLIMBS_TEST_OPTIMIZE=-O0 \
    -DFLIMBS_DATA_FROM="$(cd "$BUILD_DIR" && pwd)" >"$SANITIZE_LOG" 2>&1
}
sanitizer_build &
SANITIZE_PID=$!
SANITIZE_START=$SECONDS
# A failing step ends the script: the build in the background ends with it.
kill_tree() {
  local child
  for child in $(pgrep -P "$1" || true); do kill_tree "$child"; done
  kill -TERM "$1" 2>/dev/null || true
}
stop_sanitizer_build() {
  if [ -n "${SANITIZE_PID:-}" ]; then kill_tree "$SANITIZE_PID"; fi
}
trap 'stop_sanitizer_build; report' EXIT

# The g++ build's walks wait far more than they compute: four entries a core keep the cores
# busy; the entries that only compute run at a lower priority than the walks.
timed "tests (g++)" run_tests "$BUILD_DIR" 4

# The rest of the sanitizer build, then its log.
wait_for_sanitizer_build() {
  local status=0
  wait "$SANITIZE_PID" || status=$?
  SANITIZE_PID=""
  cat "$SANITIZE_LOG"
  rm -f "$SANITIZE_LOG"
  TIMES+=("$(printf '%-22s %5d s (in all, beside the g++ tests)' "build (clang, asan)" $((SECONDS - SANITIZE_START)))")
  return "$status"
}
timed "waiting for the build" wait_for_sanitizer_build
# The sanitizer build's walks wait on games that draw ten frames a second: three entries a core.
timed "tests (clang, asan)" run_tests "$SANITIZE_DIR" 3
timed "fuzzing" env FLIMBS_SANITIZE_BUILD_DIR="$SANITIZE_DIR" bash tools/fuzz.sh

