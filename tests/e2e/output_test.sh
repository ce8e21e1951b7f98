#!/usr/bin/env bash
# On the demo system: Alt-F9 marks the netmail messages that grep -il finds for a text and
# shows the first; Shift-F7 writes the marked ones into the proposed file; Shift-F8 prints
# through a command, and a print command that fails leaves the screen working.
# Usage: output_test.sh KAVEL KAVEL_DEMO
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: output_test.sh KAVEL KAVEL_DEMO}
DEMO_TOOL=${2:?usage: output_test.sh KAVEL KAVEL_DEMO}
e2e_init

e2e_start_on_demo "$DEMO_TOOL"
netmail=$demo/mail/netmail
text=POINT
# What grep finds, as message numbers in ascending order.
expected=$(cd "$netmail" && LC_ALL=C grep -Fil "$text" -- *.msg *.MSG 2>/dev/null | sed 's/\.[mM][sS][gG]$//' | sort -n | tr '\n' ' ')
set -- $expected
[ $# -ge 2 ] || e2e_fail "the demo netmail should hold \"$text\" in two messages or more, grep finds: $expected"
count=$#
first=$1

printed=$E2E_TMP/printed.txt
e2e_type_line "export KAVEL_LPT1='|cat > $printed' KAVEL_LPT2='|kavel-no-such-spooler'"
e2e_run_kavel "-C$demo/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : 1 "

# Alt-F9: the text, lower case; every message holding it is marked, the first is shown.
e2e_keys M-F9
e2e_wait_for "Enter string to search for."
e2e_tmux send-keys -t "$E2E_SESSION" -l -- "point"
e2e_keys Enter
e2e_wait_gone "Enter string to search for."
e2e_wait_row 2 "Msg #  : $first "
e2e_assert_row 2 "*MARKED*"
e2e_wait_row 6 "Mark: $count"
# Ctrl-F7 visits exactly the marked ones, in order, and comes back round.
for n in $(echo "$expected" | cut -d' ' -f2-) "$first"; do
  e2e_keys C-F7
  e2e_wait_row 2 "Msg #  : $n "
  e2e_assert_row 2 "*MARKED*"
done

# Shift-F7: the marked messages, into the proposed A_1.TXT in the current directory.
e2e_keys S-F7
e2e_wait_for "Marked messages or current?"
e2e_keys M
e2e_wait_for "Enter filename to write exported message to."
e2e_assert_shows "$demo/A_1.TXT"
e2e_keys Enter
e2e_wait_for "Export Handle"
e2e_keys Enter
e2e_wait_gone "Export Handle"
e2e_wait_row 25 "F1-Help"
export_file=$demo/A_1.TXT
[ -f "$export_file" ] || e2e_fail "Shift-F7 wrote no $export_file"
for n in $expected; do
  heading=$(printf -- '-- Message #%5d ' "$n")
  grep -qF -- "$heading" "$export_file" || e2e_fail "the export has no heading for message $n"
done
headings=$(grep -c -- '^-- Message #' "$export_file")
[ "$headings" = "$count" ] || e2e_fail "the export holds $headings messages, expected $count"
[ "$(head -c 2 "$export_file" | od -An -tx1 | tr -d ' ')" = 0d0a ] || e2e_fail "the export does not start with CR LF"

# Shift-F8 on the current message only (Current), LPT1: the command gets the text.
e2e_keys S-F8
e2e_wait_for "Marked messages or current?"
e2e_keys C
e2e_wait_for "Print message to?"
e2e_keys Enter
e2e_wait_for "Export Handle"
e2e_keys Enter
e2e_wait_gone "Export Handle"
for i in $(seq 1 100); do [ -s "$printed" ] && break; sleep 0.05; done
grep -qF -- "$(printf -- '-- Message #%5d ' "$first")" "$printed" || e2e_fail "LPT1 did not get message $first"

# LPT2 is a command that does not exist: its error is shown and the reader goes on.
e2e_keys S-F8
e2e_wait_for "Marked messages or current?"
e2e_keys C
e2e_wait_for "Print message to?"
e2e_keys Right Enter
e2e_wait_for "Export Handle"
e2e_keys Enter
e2e_wait_for "PRINT ERROR"
e2e_assert_shows "kavel-no-such-spooler"
e2e_keys Enter
e2e_wait_gone "PRINT ERROR"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : $first "
e2e_keys Right
e2e_wait_row 2 "Msg #  : $((first + 1)) "

e2e_keys M-x
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT, expected 0 (no area was written)"
echo "output_test: ok"
