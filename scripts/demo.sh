#!/usr/bin/env bash
# Builds KAVEL and its data files, builds the demo FidoNet system into demo/ (once: what you write there stays;
# KAVEL_DEMO_FRESH=1 rebuilds it from scratch) and starts KAVEL on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only what the demo runs: the program, the demo builder and the data files beside the program
# (the tests and the other tools are left to scripts/build.sh).
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
ninja -C "$root/build" kavel kavel-demo kavel_tlt_file kavel_help_file
if [ ! -f "$root/demo/KAVEL.CFG" ] || [ "${KAVEL_DEMO_FRESH:-0}" = 1 ]; then
  "$root/build/kavel-demo" "$root/demo" >/dev/null
fi
cd "$root/demo"
exec "$root/build/kavel" "-C$root/demo/KAVEL.CFG" "$@"
