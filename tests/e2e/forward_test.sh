#!/usr/bin/env bash
# On the demo system: Shift-F1 forwards netmail message 1 into the echo area FIDOTEST, addressed
# to All (the notes on top, the text without its control lines, our echomail trailer); Shift-F4
# copies it into the local area and offers to kill the original, which is kept. The log names
# both saves; the exit code and KAVEL.OUT name the kinds and the echo tag written.
# Usage: forward_test.sh KAVEL KAVEL_DEMO
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: forward_test.sh KAVEL KAVEL_DEMO}
DEMO_TOOL=${2:?usage: forward_test.sh KAVEL KAVEL_DEMO}
e2e_init

e2e_start_on_demo "$DEMO_TOOL"
netmail=$demo/mail/netmail
echo_dir=$demo/mail/echo/fidotest
local_dir=$demo/mail/local

# The highest message number in a directory.
highest() {
  ls -- "$1" | sed -n 's/^\([0-9]*\)\.[mM][sS][gG]$/\1/p' | sort -n | tail -n1
}
# A stored text field of a message file: the bytes up to the first NUL.
field() { dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null | tr -d '\0'; }
# The body as lines: CR LF and CR end lines, the closing NUL dropped.
body_lines() { tail -c +191 -- "$1" | tr -d '\0\n' | tr '\r' '\n'; }
# The file holds this line.
has_line() { body_lines "$1" | grep -qxF -- "$2" || e2e_fail "$1 has no line \"$2\""; }

original=$netmail/1.msg
[ -f "$original" ] || e2e_fail "the demo has no netmail message 1"
original_sum=$(sha256sum <"$original")
from=$(field "$original" 0 36)
to=$(field "$original" 36 36)
subject=$(field "$original" 72 72)
# The first text line of the original that is no control line.
first_text=$(body_lines "$original" | grep -av $'^\x01' | grep -m1 -v '^$')
echo_next=$(( $(highest "$echo_dir") + 1 ))
local_next=$(( $(highest "$local_dir") + 1 ))

e2e_run_kavel "-C$demo/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : 1 "

# Shift-F1: the area list in its forward mode; F jumps to FIDOTEST.
e2e_keys S-F1
e2e_wait_for "Forward message in area"
e2e_keys F
e2e_keys Enter
e2e_wait_for "To  :"
e2e_assert_shows "From: $from"
# The To name field holds the old addressee: it gives way to All.
for i in $(seq 1 40); do e2e_keys BSpace; done
e2e_tmux send-keys -t "$E2E_SESSION" -l -- "All"
e2e_keys Enter
e2e_wait_gone "To  :"
e2e_wait_row 6 "Normal Read Mode"
e2e_wait_row 2 "Msg #  : 1 "

forwarded=$echo_dir/$echo_next.msg
[ -f "$forwarded" ] || e2e_fail "no $forwarded after the forward"
[ "$(field "$forwarded" 0 36)" = "$from" ] || e2e_fail "the forward is not from $from"
[ "$(field "$forwarded" 36 36)" = "All" ] || e2e_fail "the forward is not to All"
[ "$(field "$forwarded" 72 72)" = "$subject" ] || e2e_fail "the forward lost its subject"
has_line "$forwarded" "* Message is Forwarded by Demo Sysop On 2:280/5555"
has_line "$forwarded" "* Originally to $to On 2:280/5555"
has_line "$forwarded" "* Original message from area \"Netmail\""
has_line "$forwarded" "$first_text"
has_line "$forwarded" "--- KAVEL 3.00"
has_line "$forwarded" "SEEN-BY: 280/5555"
body_lines "$forwarded" | grep -q '^ \* Origin: .*(2:280/5555)$' || e2e_fail "the forward has no origin line"
# The original's control lines stay behind; the forward has a MSGID of its own.
[ "$(body_lines "$forwarded" | grep -c $'^\x01MSGID: 2:280/5555 ')" = 1 ] || e2e_fail "the forward should have one MSGID of ours"
body_lines "$forwarded" | grep -q $'^\x01MSGID: 2:280/1 ' && e2e_fail "the original's MSGID went along"
[ "$(tail -c 1 -- "$forwarded" | od -An -tx1 | tr -d ' ')" = 00 ] || e2e_fail "the forward does not end with NUL"

# Shift-F4: a copy into the local area (status flags confirmed), then the kill question: No.
e2e_copy_message "L Enter" 1 N
e2e_wait_row 2 "Msg #  : 1 "
copied=$local_dir/$local_next.msg
[ -f "$copied" ] || e2e_fail "no $copied after the copy"
has_line "$copied" "* Message is Copied by Demo Sysop On 2:280/5555"
has_line "$copied" "$first_text"
[ "$(sha256sum <"$original")" = "$original_sum" ] || e2e_fail "the original changed"

e2e_keys M-x
e2e_wait_exit
[ "$E2E_EXIT" = 3 ] || e2e_fail "exit code $E2E_EXIT, expected 3 (an echo and a local area written)"
[ "$(od -An -c "$demo/KAVEL.OUT" | tr -s ' ')" = " F I D O T E S T \r \r \n" ] || e2e_fail "KAVEL.OUT should name FIDOTEST alone"
log=$(tr -d '\r' <"$demo/kavel.log")
grep -qF "KAVEL Forward #$echo_next E FIDOTEST" <<<"$log" || e2e_fail "the log has no Forward entry: $log"
grep -qF "KAVEL Copy #$local_next L Local notes" <<<"$log" || e2e_fail "the log has no Copy entry: $log"
grep -qF "  * Original Area : M Netmail" <<<"$log" || e2e_fail "the log does not name the area read"
echo "forward_test: ok"
