#!/usr/bin/env bash
# On the demo system: Ctrl-F1 inside the goto prompt shows the help from KAVEL.HLP beside the
# program (or in ../share/kavel/ beside an installed one); a link, PgDn and PgUp turn pages; Esc gives the prompt back as it was, and the
# typed digits are still in it.
# Usage: help_test.sh KAVEL KAVEL_DEMO
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: help_test.sh KAVEL KAVEL_DEMO}
DEMO_TOOL=${2:?usage: help_test.sh KAVEL KAVEL_DEMO}
e2e_init
bin=$(dirname "$KAVEL")
[ -f "$bin/KAVEL.HLP" ] || [ -f "$bin/../share/kavel/KAVEL.HLP" ] ||
  e2e_fail "no KAVEL.HLP beside $KAVEL or in ../share/kavel (the build makes it)"

e2e_start_on_demo "$DEMO_TOOL"
e2e_run_kavel "-C$demo/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : 1 "

e2e_keys F6
e2e_wait_for "Goto Message :"
e2e_keys 2
e2e_keys C-F1
e2e_wait_row 6 " Help "
e2e_assert_row 7 "KAVEL Help"
e2e_assert_row 11 "Reading, moving"
e2e_assert_row 11 "The editor"
# The first link is selected; Enter follows it.
e2e_keys Enter
e2e_wait_row 7 "Reading and moving"
e2e_assert_row 9 "previous / next message"
e2e_assert_row 22 "PgDn"
e2e_keys PgDn
e2e_wait_row 7 "Reading and moving (2)"
e2e_assert_row 22 "PgUp"
e2e_keys PgUp
e2e_wait_gone "Reading and moving (2)"
e2e_wait_row 7 "Reading and moving"
e2e_keys Escape
e2e_wait_gone " Help "
e2e_assert_row 20 "Goto Message : 2"
# Back in the prompt: a second digit and Enter go to message 23, which snaps to the last one.
e2e_keys 3 Enter
e2e_wait_gone "Goto Message"
e2e_keys M-x
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT, expected 0"
echo "help_test: ok"
