#!/usr/bin/env bash
# Builds KAVEL, builds the demo FidoNet system into demo/ (once: what you write there stays;
# KAVEL_DEMO_FRESH=1 rebuilds it from scratch) and starts KAVEL on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build"
if [ ! -f "$root/demo/KAVEL.CFG" ] || [ "${KAVEL_DEMO_FRESH:-0}" = 1 ]; then
  "$root/build/kavel-demo" "$root/demo" >/dev/null
fi
cd "$root/demo"
exec "$root/build/kavel" "-C$root/demo/KAVEL.CFG" "$@"
