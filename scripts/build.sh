#!/usr/bin/env bash
# Configures and builds everything into build/ (or $R08_BUILD_DIR).
# R08_SANITIZE=1: the sanitizer build (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, fuzz targets with libFuzzer); give it its own
# folder, e.g. R08_BUILD_DIR=build-sanitize. R08_FUZZ_SECONDS: how long each
# fuzz target runs there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${R08_BUILD_DIR:-$root/build}"
args=(-DCMAKE_BUILD_TYPE="${R08_BUILD_TYPE:-RelWithDebInfo}")
if [ "${R08_SANITIZE:-0}" = 1 ]; then
  args+=(-DR08_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
# Seconds each fuzz target runs in the sanitizer build's suite (CI: 300).
args+=(-DR08_FUZZ_SECONDS="${R08_FUZZ_SECONDS:-4}")
# Quiet when it works: one line per step, the compiler's output in a log
# file, and the whole log shown when a step fails.
mkdir -p "$build"
log="$build/build.log"
: > "$log"
step() {
  local what="$1"; shift
  echo "build: $what"
  if ! "$@" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "build: $what failed (log: $log)" >&2
    exit 1
  fi
}
step "configuring $build" cmake -S "$root" -B "$build" "${args[@]}"
step "compiling (log: $log)" cmake --build "$build" --parallel "$(nproc)"
