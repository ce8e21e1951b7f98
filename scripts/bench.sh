#!/usr/bin/env bash
# Builds KAVEL and prints its speed and memory figures, each beside its physical reference
# measured in the same run (bench/kavel_bench.cc). Generated areas go to a temporary directory
# ($TMPDIR or /tmp, about 2.5 GB for the full sizes) and are removed afterwards.
#
#   scripts/bench.sh                 full sizes: areas of 1 000, 10 000 and 65 535 messages,
#                                    500 areas of 1 000 for the scans, start-up and memory
#   scripts/bench.sh --quick         small sizes, a smoke run of a few seconds
#   scripts/bench.sh [--quick] DIR   build in DIR instead of build/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
args=()
dir=$root/build
for a in "$@"; do
  case "$a" in
    --quick) args+=(--quick) ;;
    -*) echo "usage: $0 [--quick] [build-dir]" >&2; exit 2 ;;
    *) dir=$a ;;
  esac
done
"$root/scripts/build.sh" "$dir" -DKAVEL_BENCH=ON >/dev/null
"$dir/bench/kavel_bench" "${args[@]}" --kavel "$dir/kavel"
