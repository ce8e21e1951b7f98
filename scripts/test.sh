#!/usr/bin/env bash
# Builds KAVEL and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then every fuzz target for a short bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs") | tee -a "$log"
"$root/scripts/build.sh" "$root/build-asan" -DKAVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKAVEL_BENCH=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" -LE no-sanitizer) | tee -a "$log"
# Every fuzz target for a short bounded time, so that a regression in a parser is caught.
"$root/scripts/fuzz.sh" 10

# Both runs together, in one closing line.
awk '/tests passed, [0-9]+ tests? failed out of/ {
       for (i = 1; i <= NF; i++) {
         if ($i == "failed" && $(i + 1) == "out") { failed += $(i - 2); total += $(i + 3) }
       }
     }
     END { printf "tests: %d passed, %d failed\n", total - failed, failed }' "$log"
