#!/usr/bin/env bash
# Builds KAVEL into build/ (or the directory given), leaving the program at build/kavel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
"$root/scripts/deps.sh"
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
ninja -C "$dir"
