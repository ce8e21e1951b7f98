#!/usr/bin/env bash
# Refreshes the demo-system part of the seed corpora (fuzz/corpus/*/demo_*): builds the demo
# system with kavel-demo into a temporary directory and copies its message files, message
# bodies, last-read files, KAVEL.CFG and AREAS.BBS. Usage: fuzz/seed_from_demo.sh <kavel-demo>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demo_tool=${1:?usage: $0 path/to/kavel-demo}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$demo_tool" "$tmp/demo" >/dev/null
corpus=$root/fuzz/corpus
rm -f "$corpus"/*/demo_*
while IFS= read -r -d '' f; do
  rel=${f#"$tmp/demo/mail/"}
  name=demo_$(echo "$rel" | tr '/' '_')
  case "${f##*/}" in
    [0-9]*.[mM][sS][gG])
      cp "$f" "$corpus/message_file/$name"
      tail -c +191 "$f" >"$corpus/message_body/$name" ;;
    [lL][aA][sS][tT][rR][eE][aA][dD]) cp "$f" "$corpus/lastread/$name" ;;
  esac
done < <(find "$tmp/demo/mail" -type f -print0)
cp "$tmp/demo/KAVEL.CFG" "$corpus/kavel_cfg/demo_KAVEL.CFG"
cp "$tmp/demo/AREAS.BBS" "$corpus/areas_bbs/demo_AREAS.BBS"
ls "$corpus"/*/demo_* | wc -l
