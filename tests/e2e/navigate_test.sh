#!/usr/bin/env bash
# On the demo system: change area with F5, follow a thread with F8 and back with F7, mark two
# messages and visit them with Ctrl-F7; the echo area's last-read file then holds the message
# read last. The same in the JAM area.
# Usage: navigate_test.sh KAVEL KAVEL_DEMO
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: navigate_test.sh KAVEL KAVEL_DEMO}
DEMO_TOOL=${2:?usage: navigate_test.sh KAVEL KAVEL_DEMO}
e2e_init

e2e_start_on_demo "$DEMO_TOOL"
fidotest=$demo/mail/echo/fidotest
e2e_run_kavel "-C$demo/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : 1 "
e2e_keys Right
e2e_wait_row 2 "Msg #  : 2 "

# F5: the area list, every area counted at start-up but the store area.
e2e_keys F5
e2e_wait_for "Change Area"
e2e_assert_shows "LINUX.GENERAL"
e2e_assert_shows "(Area not scanned)"
# F jumps to FIDOTEST; Enter enters it on its last-read message, 2.
e2e_keys F
e2e_wait_for "►4    ECHO   FIDOTEST"
e2e_keys Enter
e2e_wait_gone "Change Area"
e2e_wait_row 1 "4 FIDOTEST"
e2e_assert_row 1 "Echo"
e2e_wait_row 2 "Msg #  : 2 "
e2e_assert_row 2 "1↔3"   # answers 1, answered by 3
e2e_assert_row 3 "Demo Sysop"
e2e_assert_row 6 "Unread: 3"

# The thread 1 -> 2 -> 3: F7 goes to the message answered, F8 to the answer.
e2e_keys F7
e2e_wait_row 2 "Msg #  : 1 "
e2e_assert_row 5 "Echo test from the hub"
e2e_keys F7                              # 1 answers nothing: it stays
e2e_keys F8
e2e_wait_row 2 "Msg #  : 2 "
e2e_keys F8
e2e_wait_row 2 "Msg #  : 3 "
e2e_assert_row 4 "Demo Sysop"
e2e_keys F8                              # 3 has no answer: it stays
e2e_keys F7
e2e_wait_row 2 "Msg #  : 2 "

# Mark 2 and 5; Ctrl-F7 visits them in turn, wrapping round.
e2e_keys F9
e2e_wait_row 2 "*MARKED*"
e2e_wait_row 6 "Mark: 1"
e2e_keys End
e2e_wait_row 2 "Msg #  : 5 "
e2e_assert_row 3 "Oskar Müller"
e2e_keys F9
e2e_wait_row 6 "Mark: 2"
e2e_keys Home
e2e_wait_row 2 "Msg #  : 1 "
[[ "$(e2e_row 2)" != *"*MARKED*"* ]] || e2e_fail "message 1 shows as marked"
e2e_keys C-F7
e2e_wait_row 2 "Msg #  : 2 "
e2e_assert_row 2 "*MARKED*"
e2e_keys C-F7
e2e_wait_row 2 "Msg #  : 5 "
e2e_assert_row 2 "*MARKED*"
e2e_keys C-F7
e2e_wait_row 2 "Msg #  : 2 "
e2e_assert_row 6 "Mark: 2"
e2e_keys C-F7
e2e_wait_row 2 "Msg #  : 5 "

# The JAM area, listed last: its thread is followed the same way, and its last-read pointer is
# kept in the base's .jlr.
e2e_keys F5
e2e_wait_for "Change Area"
e2e_assert_shows "10   ECHO   JAM.TEST"
e2e_keys End Enter
e2e_wait_gone "Change Area"
e2e_wait_row 1 "10 JAM.TEST"
e2e_wait_row 2 "Msg #  : 1 "
e2e_assert_row 3 "Bob Uplink"
e2e_assert_row 5 "Welcome to a JAM area"
e2e_assert_shows "this echo lives in a JAM message base"
e2e_keys F8
e2e_wait_row 2 "Msg #  : 2 "
e2e_assert_row 3 "Carol Point"
e2e_keys F7
e2e_wait_row 2 "Msg #  : 1 "
e2e_keys End
e2e_wait_row 2 "Msg #  : 3 "
e2e_assert_row 4 "Demo Sysop"

e2e_keys M-x
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT, expected 0 (nothing was written)"

lastread=$(e2e_find_nocase "$fidotest" lastread)
[ -n "$lastread" ] || e2e_fail "FIDOTEST has no last-read file"
word=$(e2e_word_le "$lastread")
[ "$word" = 5 ] || e2e_fail "FIDOTEST last-read file holds $word, expected 5"
word=$(e2e_word_le "$(e2e_find_nocase "$demo/mail/netmail" lastread)")
[ "$word" = 2 ] || e2e_fail "netmail last-read file holds $word, expected 2 (written on leaving it)"
jlr=$(e2e_find_nocase "$demo/mail/echo/jamtest" jamtest.jlr)
[ -n "$jlr" ] || e2e_fail "JAM.TEST has no .jlr"
word=$(od -A n -t u4 -j 8 -N 4 "$jlr" | tr -d ' ')
[ "$word" = 3 ] || e2e_fail "JAM.TEST .jlr holds $word as last read, expected 3"
echo "navigate_test: ok"
