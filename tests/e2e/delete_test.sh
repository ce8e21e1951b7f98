#!/usr/bin/env bash
# Alt-F2 X->Y in a netmail area of twelve messages: messages 4 to 9 go, the reader moves on to
# 10, the chain closes over the gap (3 leads to 10, 10 answers nothing) and every other file is
# byte for byte what it was. Then F2 kills message 10 (3 leads to 11 now) and Alt-F10 toggles
# the Private bit of 11 in its stored header.
# Usage: delete_test.sh KAVEL
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: delete_test.sh KAVEL}
e2e_init

area=$E2E_TMP/sys/netmail
mkdir -p "$area"
cat >"$E2E_TMP/sys/KAVEL.CFG" <<CFG
SYSOP  Delete Tester
SYSTEM Delete Test System
NODE   2:280/4242
AREA   1,M,Netmail,,$area
CFG

# Message N: replying to N-1 and answered by N+1, one line of text.
make_msg() {
  local n=$1 last=$2 reply=$(($1 - 1)) next=$(($1 + 1))
  [ "$n" -eq "$last" ] && next=0
  {
    e2e_field "E2E Sender" 36
    e2e_field "E2E Receiver" 36
    e2e_field "Subject $n" 72
    e2e_field "05 Mar 01 09:07:03" 20
    head -c 20 /dev/zero   # timesRead to the arrived stamp
    e2e_word "$reply"
    e2e_word 0                 # attributes
    e2e_word "$next"
    printf 'Text of message %s\r\0' "$n"
  } >"$area/$n.msg"
}
for n in $(seq 1 12); do make_msg "$n" 12; done
sums_before=$(cd "$area" && sha256sum ./*.msg)
sum_of() { grep -F " ./$1.msg" <<<"$sums_before" | cut -d' ' -f1; }

e2e_start_shell
e2e_run_kavel "-C$E2E_TMP/sys/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : 1 "
e2e_keys 5
e2e_wait_for "Goto Message"
e2e_keys Enter
e2e_wait_row 2 "Msg #  : 5 "

e2e_keys M-F2
e2e_wait_for "Delete Messages in area"
e2e_assert_shows "Netmail ?"
e2e_assert_shows "X->Y"
e2e_assert_shows "UnMarked"
e2e_keys X
e2e_wait_for "Enter FIRST Message To Delete"
e2e_keys BSpace 4 Enter
e2e_wait_for "Enter LAST Message To Delete"
e2e_keys BSpace 9 Enter
e2e_wait_for "About to delete"
e2e_assert_shows "Message 4 To 9"
e2e_keys C
e2e_wait_row 2 "Msg #  : 10 "
e2e_wait_row 6 "Total: 6"
e2e_assert_row 5 "Subject 10"

found=$(cd "$area" && ls ./*.msg | sed 's|^\./||' | sort -n | tr '\n' ' ')
[ "$found" = "1.msg 2.msg 3.msg 10.msg 11.msg 12.msg " ] || e2e_fail "files left: $found"
for n in 1 2 11 12; do
  now=$(sha256sum "$area/$n.msg" | cut -d' ' -f1)
  [ "$now" = "$(sum_of "$n")" ] || e2e_fail "$n.msg changed"
done
word_of() { od -An -tu2 -j"$2" -N2 "$area/$1.msg" | tr -d ' '; }
[ "$(word_of 3 188)" = 10 ] || e2e_fail "3.msg leads to $(word_of 3 188), expected 10"
[ "$(word_of 10 184)" = 0 ] || e2e_fail "10.msg still replies to $(word_of 10 184)"

# F2 on 10: the kill question, then 3 leads to 11 and 11 no longer names 10 as the message it
# answers.
e2e_keys F2
e2e_wait_for "Delete Message # 10"
e2e_keys Y
e2e_wait_row 2 "Msg #  : 11 "
[ ! -e "$area/10.msg" ] || e2e_fail "10.msg is still there"
[ "$(word_of 11 184)" = 0 ] || e2e_fail "11.msg still replies to $(word_of 11 184)"
[ "$(word_of 3 188)" = 11 ] || e2e_fail "3.msg leads to $(word_of 3 188), expected 11"

# Alt-F10 on 11: A sets Private, Esc and Save write the header in place.
e2e_keys M-F10
e2e_wait_for "Technical Edit (FTS-Head)"
e2e_keys A
e2e_keys Escape
e2e_wait_for "Message head is changed."
e2e_keys S
e2e_wait_gone "Technical Edit (FTS-Head)"
attr=$(od -An -tu2 -j186 -N2 "$area/11.msg" | tr -d ' ')
[ "$attr" = 1 ] || e2e_fail "11.msg attributes are $attr, expected 1 (Private)"
cmp -s -i 190:0 "$area/11.msg" <(printf 'Text of message 11\r\0') ||
  e2e_fail "the text of 11.msg changed"

e2e_keys M-x
e2e_wait_exit
[ "$E2E_EXIT" = 4 ] || e2e_fail "exit code $E2E_EXIT, expected 4 (a netmail header was written)"
echo "delete_test: ok"
