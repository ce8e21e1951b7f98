#!/usr/bin/env bash
# Builds KAVEL, builds the demo FidoNet system into demo/ and starts KAVEL on it.
# Running it again rebuilds demo/ from scratch.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build"
"$root/build/kavel-demo" "$root/demo" >/dev/null
cd "$root/demo"
exec "$root/build/kavel" "-C$root/demo/KAVEL.CFG" "$@"
