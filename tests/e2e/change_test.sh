#!/usr/bin/env bash
# On the demo system: Alt-F3 on netmail message 1, F6 appends to its subject, OK/Save rewrites
# the file. The reader then shows the new subject; the file holds it, its header is otherwise
# what it was but for the Local bit, and its text is the old text with CR LF line ends.
# Usage: change_test.sh KAVEL KAVEL_DEMO
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: change_test.sh KAVEL KAVEL_DEMO}
DEMO_TOOL=${2:?usage: change_test.sh KAVEL KAVEL_DEMO}
e2e_init

e2e_start_on_demo "$DEMO_TOOL"
msg=$(e2e_find_nocase "$demo/mail/netmail" 1.msg)
[ -n "$msg" ] || e2e_fail "the demo netmail area has no message 1"
cp -- "$msg" "$E2E_TMP/before.msg"
chmod 0640 "$msg"
old_subject=$(head -c 144 "$msg" | tail -c 72 | tr -d '\0')
new_subject="$old_subject, changed"

e2e_run_kavel "-C$demo/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : 1 "
e2e_assert_row 5 "$old_subject"

e2e_keys M-F3
e2e_wait_for " Change Message "
e2e_assert_shows "Message Body F1"
e2e_assert_shows "OK/Save"
e2e_keys F6
e2e_wait_for "Subj:"
e2e_tmux send-keys -t "$E2E_SESSION" -l -- ", changed"
e2e_wait_for "$new_subject"
e2e_keys Enter
e2e_wait_gone "Subj:"
# After a choice the bar stands on OK/Save.
e2e_keys Enter
e2e_wait_gone " Change Message "
e2e_wait_row 5 "$new_subject"
e2e_wait_row 2 "Msg #  : 1 "

now_subject=$(head -c 144 "$msg" | tail -c 72 | tr -d '\0')
[ "$now_subject" = "$new_subject" ] || e2e_fail "the stored subject is \"$now_subject\""
# The names and the date, the numbers but the attribute word, the reply links: as they were.
cmp -s <(head -c 72 "$msg") <(head -c 72 "$E2E_TMP/before.msg") || e2e_fail "the names changed"
cmp -s <(head -c 186 "$msg" | tail -c 42) <(head -c 186 "$E2E_TMP/before.msg" | tail -c 42) ||
  e2e_fail "the date, the addresses or the stamps changed"
cmp -s <(tail -c +189 "$msg" | head -c 2) <(tail -c +189 "$E2E_TMP/before.msg" | head -c 2) ||
  e2e_fail "the reply link changed"
attr_before=$(od -An -tu2 -j186 -N2 "$E2E_TMP/before.msg" | tr -d ' ')
attr_now=$(od -An -tu2 -j186 -N2 "$msg" | tr -d ' ')
# Local set; addressed to us, so not in transit.
[ "$attr_now" = $(( (attr_before | 256) & ~32 )) ] ||
  e2e_fail "attributes $attr_now, expected $(( (attr_before | 256) & ~32 ))"
cmp -s <(tail -c +191 "$msg") <(tail -c +191 "$E2E_TMP/before.msg" | sed 's/\r/\r\n/g') ||
  e2e_fail "the text changed"
[ "$(stat -c %a "$msg")" = 640 ] || e2e_fail "the file's mode is $(stat -c %a "$msg")"
leftovers=$(find "$demo/mail/netmail" -name '.kavel-*')
[ -z "$leftovers" ] || e2e_fail "temporary files left: $leftovers"

e2e_keys M-x
e2e_wait_exit
[ "$E2E_EXIT" = 4 ] || e2e_fail "exit code $E2E_EXIT, expected 4 (a netmail message was written)"
echo "change_test: ok"
