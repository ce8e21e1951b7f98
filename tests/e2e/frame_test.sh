#!/usr/bin/env bash
# kavel at 80x25 with a small configuration shows the reader's frame; Alt-X ends it with exit
# code 0 and gives the shell's screen back.
# Usage: frame_test.sh KAVEL
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: frame_test.sh KAVEL}
e2e_init

mkdir -p "$E2E_TMP/sys/netmail"
cat >"$E2E_TMP/sys/KAVEL.CFG" <<CFG
SYSOP  Frame Tester
SYSTEM Frame Test System
NODE   2:280/4242
AREA   1,M,Netmail,,$E2E_TMP/sys/netmail
CFG

e2e_start_shell
e2e_type_line "echo SHELL-SCREEN-MARKER"
e2e_wait_for "SHELL-SCREEN-MARKER"
before=$(e2e_capture)

# Started without "clear", so the screen given back must be the one it found.
cmd=$(printf '%q ' "$KAVEL" "-C$E2E_TMP/sys/KAVEL.CFG")
e2e_type_line "${cmd}; echo \$? > $(printf '%q' "$E2E_TMP/exit-code")"

e2e_wait_for "F1-Help"
e2e_assert_row 1 "Area:"
e2e_assert_row 1 "1 Netmail"
e2e_assert_row 1 "Kind:"
e2e_assert_row 1 "Matrix"
e2e_assert_row 2 "Msg #"
e2e_assert_row 3 "From"
e2e_assert_row 4 "To"
e2e_assert_row 5 "Subject:"
e2e_assert_row 6 "High:"
e2e_assert_row 25 "Node:"
e2e_assert_row 25 "2:280/4242 Frame Test System"
e2e_assert_row 25 "F1-Help"
e2e_assert_shows "No Messages in area"
e2e_assert_not_shows "SHELL-SCREEN-MARKER"

e2e_keys M-x
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT, expected 0"
e2e_wait_for "SHELL-SCREEN-MARKER"
e2e_assert_not_shows "F1-Help"
after=$(e2e_capture)
# What was on the screen before is there again, line for line, above the banner.
while IFS= read -r line; do
  [ -z "$line" ] && continue
  grep -qxF -- "$line" <<<"$after" || e2e_fail "line lost from the shell's screen: [$line]"
done <<<"$before"
grep -qF "KAVEL Version 3.00" <<<"$after" || e2e_fail "the banner is not on the shell's screen"
echo "frame_test: ok"
