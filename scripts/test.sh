#!/usr/bin/env bash
# Builds KAVEL and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")
"$root/scripts/build.sh" "$root/build-asan" -DKAVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKAVEL_BENCH=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" -LE no-sanitizer)
# Every fuzz target for a short bounded time, so that a regression in a parser is caught.
"$root/scripts/fuzz.sh" 20
