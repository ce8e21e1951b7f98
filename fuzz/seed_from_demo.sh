#!/usr/bin/env bash
# Refreshes the demo-system part of the seed corpora (fuzz/corpus/*/demo_*): builds the demo
# system with kavel-demo into a temporary directory and copies its message files, message
# bodies, last-read files, KAVEL.CFG, AREAS.BBS, raw nodelist and pointlist, compiled nodelist
# and user list; KAVEL.TLT and KAVEL.HLP come from beside kavel-demo (the files the demo runs
# with), the help sources from help/. Usage: fuzz/seed_from_demo.sh <kavel-demo>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demo_tool=${1:?usage: $0 path/to/kavel-demo}
build=$(cd "$(dirname "$demo_tool")" && pwd)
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

# The inputs with a structure of their own start with the parts fuzz_inputs.h describes.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }
nl=$tmp/demo/nodelist
mkdir -p "$corpus"/{raw_nodelist,nodelist_files,user_list,tlt_file,help_file,help_source}
# raw_nodelist: flags (1 = points, 2 = point users), boss zone, net, node, point net.
boss=$(tr -d '\r' <"$nl/POINTS.TXT" | sed -n 's/^Boss,[0-9]*:\([0-9]*\)\/\([0-9]*\)$/\1 \2/p' | head -1)
boss_net=${boss% *}
boss_node=${boss#* }
pointnet=$(sed -n 's/^POINTNET *\([0-9]*\).*/\1/p' "$tmp/demo/KAVEL.CFG")
{ printf '\x03\x02'; le16 "$boss_net"; le16 "$boss_node"; le16 "$pointnet"
  tr -d '\000' <"$nl"/NODELIST.[0-9]*; printf '\0'; cat "$nl/POINTS.TXT"; } \
  >"$corpus/raw_nodelist/demo_with_points"
{ printf '\0\0\0\0\0\0\0'; cat "$nl"/NODELIST.[0-9]*; } >"$corpus/raw_nodelist/demo_nodelist"
# nodelist_files: index length, index, flags, key count, keys, data.
idx_size=$(stat -c %s "$nl/NODELIST.IDX")
{ le16 "$idx_size"; cat "$nl/NODELIST.IDX"; printf '\x01\x06\x01\x03\x01\x0a\x0b\x0b'
  cat "$nl/NODELIST.DAT"; } >"$corpus/nodelist_files/demo_nodelist"
# user_list: key count, keys, typed-name length, typed name, the list.
{ printf '\x05\x01\x01\x0c\x10\x0b'; printf '\x0aSmith John'; cat "$nl/FIDOUSER.LST"; } \
  >"$corpus/user_list/demo_FIDOUSER.LST"
cp "$build/KAVEL.TLT" "$corpus/tlt_file/demo_KAVEL.TLT"
cp "$build/KAVEL.HLP" "$corpus/help_file/demo_KAVEL.HLP"
# The first pages alone, with keys after them (links then lead past the end of the file).
{ head -c $((3 * 1021)) "$build/KAVEL.HLP"; printf '\x01\x0a\x05\x0a\x0b\x0b'; } \
  >"$corpus/help_file/demo_three_pages"
first=1
for f in "$root"/help/*.txt; do
  [ $first -eq 1 ] || printf '\0'
  cat "$f"
  first=0
done >"$corpus/help_source/demo_help_sources"
ls "$corpus"/*/demo_* | wc -l
