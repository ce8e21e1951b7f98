#!/usr/bin/env bash
# Builds KAVEL and prints its speed and memory figures, each beside its physical reference
# measured in the same run: bench/kavel_bench.cc (entering, reading and drawing, showing through
# a translation, Alt-F8, the scans, start-up in the process and on a pseudo-terminal,
# kavel-nodelist against LC_ALL=C sort in CPU time on three lists, a node look-up, the peak
# memory of a session), then the benchmarks of the other subsystems beside it in bench/ (Delete
# Messages against rm, Alt-F9 against grep, export of echomail and of netmail with a 40 000-entry
# nodelist against cat in CPU time, the peak memory of exporting 65 535 messages, the editor's
# keystroke and re-flow, the reply flow, decoding and laying out a message in CP866 and UTF-8).
# Generated areas go to a temporary directory ($TMPDIR or /tmp, about 2.5 GB for the full
# sizes) and are removed afterwards, unless --dir keeps them for the next run.
#
#   scripts/bench.sh                 full sizes: areas of 1 000, 10 000 and 65 535 messages,
#                                    500 areas of 1 000 for the scans, start-up and memory,
#                                    a 40 000-entry nodelist
#   scripts/bench.sh --quick         small sizes, a smoke run of a few seconds
#   scripts/bench.sh --dir DIR       generate into DIR once and keep it (later runs start at once)
#   scripts/bench.sh --only NAME     only that figure of kavel_bench (enter, read, translate, next,
#                                    sysop, scanall, startup, nodelist, pty, rss); may be repeated
#   scripts/bench.sh [...] BUILDDIR  build in BUILDDIR instead of build/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
args=()
quick=0
only=0
dir=$root/build
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) args+=(--quick); quick=1 ;;
    --dir|--only)
      [ "$1" = --only ] && only=1
      [ $# -ge 2 ] || { echo "$0: $1 needs a value" >&2; exit 2; }
      args+=("$1" "$2")
      shift ;;
    -*) echo "usage: $0 [--quick] [--dir DIR] [--only NAME]... [build-dir]" >&2; exit 2 ;;
    *) dir=$1 ;;
  esac
  shift
done
"$root/scripts/build.sh" "$dir" -DKAVEL_BENCH=ON >/dev/null
# A quiet disk for the figures that write (kavel-nodelist flushes its files to disk).
sync
"$dir/bench/kavel_bench" "${args[@]}" --kavel "$dir/kavel"
[ $only -eq 1 ] && exit 0
# The other benchmarks, each printing its own figures and references.
quickArg=()
[ $quick -eq 1 ] && quickArg=(--quick)
run() {
  [ -x "$dir/bench/$1" ] || return 0
  echo
  "$dir/bench/$@"
}
run delete_bench "${quickArg[@]}"
run output_bench "${quickArg[@]}"
run jam_bench "${quickArg[@]}"
if [ $quick -eq 1 ]; then
  run kavel_editor_bench --keys 200
  run kavel_reply_bench --rounds 20
  run kavel_unicode_bench --rounds 5
else
  run kavel_editor_bench
  run kavel_reply_bench
  run kavel_unicode_bench
fi
