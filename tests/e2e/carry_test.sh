#!/usr/bin/env bash
# On the demo system, RU.SYSOP's CP866 message 1: Shift-F7 with the UTF-8 choice (F6) writes
# its text, names and subject as the reader shows them, in UTF-8; Shift-F8 prints the same
# characters to a command; Shift-F4 copies it into the local area as the original's bytes with
# its own CHRS line.
# Usage: carry_test.sh KAVEL KAVEL_DEMO
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: carry_test.sh KAVEL KAVEL_DEMO}
DEMO_TOOL=${2:?usage: carry_test.sh KAVEL KAVEL_DEMO}
e2e_init

e2e_start_on_demo "$DEMO_TOOL"
original=$demo/mail/echo/ru.sysop/1.msg
local_dir=$demo/mail/local
[ -f "$original" ] || e2e_fail "the demo has no RU.SYSOP message 1"
local_next=$(( $(ls -- "$local_dir" | sed -n 's/^\([0-9]*\)\.[mM][sS][gG]$/\1/p' | sort -n | tail -n1) + 1 ))
# The body as lines: CR LF and CR end lines, the closing NUL dropped.
body_lines() { tail -c +191 -- "$1" | tr -d '\0\n' | tr '\r' '\n'; }
in_utf8() { tr -d '\r' <"$1"; }

printed=$E2E_TMP/printed.txt
e2e_type_line "export KAVEL_LPT1='|cat > $printed'"
e2e_run_kavel "-C$demo/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_keys F5
e2e_wait_for "Change Area"
e2e_keys R
e2e_wait_for "RU.SYSOP"
e2e_keys Enter
e2e_wait_gone "Change Area"
e2e_wait_row 3 "Sergey Ivanov"

# Shift-F7, the proposed MSG1.TXT, UTF-8 on.
e2e_keys S-F7
e2e_wait_for "Enter filename to write exported message to."
e2e_keys Enter
e2e_wait_for "Export Handle"
e2e_keys F6
e2e_wait_row 12 "UTF-8           F6 Yes"
e2e_keys Enter
e2e_wait_gone "Export Handle"
exported=$demo/MSG1.TXT
[ -f "$exported" ] || e2e_fail "Shift-F7 wrote no $exported"
for line in "From   : Sergey Ivanov" "Subject: Привет из Москвы" "Привет, все!" \
  "  ║ 2:5020/777 ║ Москва ║"; do
  in_utf8 "$exported" | grep -qF -- "$line" || e2e_fail "the export has no \"$line\""
done
in_utf8 "$exported" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || e2e_fail "the export is no UTF-8"

# Shift-F8 to LPT1: the command gets the characters shown, whatever the options say.
e2e_keys S-F8
e2e_wait_for "Print message to?"
e2e_keys Enter
e2e_wait_for "Export Handle"
e2e_keys F5
e2e_keys Enter
e2e_wait_gone "Export Handle"
for i in $(seq 1 100); do [ -s "$printed" ] && break; sleep 0.05; done
in_utf8 "$printed" | grep -qF -- "Привет, все!" || e2e_fail "LPT1 did not get the Cyrillic text in UTF-8"

# Shift-F4 into the local area (no CHARSET file: the same set), the original kept.
e2e_copy_message "L Enter" 1 N
copied=$local_dir/$local_next.msg
[ -f "$copied" ] || e2e_fail "no $copied after the copy"
body_lines "$copied" | grep -qxF -- $'\x01CHRS: CP866 2' || e2e_fail "the copy lost its CHRS line"
[ "$(body_lines "$copied" | grep -c $'^\x01CHRS\\|^\x01CHARSET')" = 1 ] || e2e_fail "the copy names its set more than once"
# Its text is the original's bytes, line for line.
body_lines "$original" | grep -av $'^\x01' | grep -avE '^(SEEN-BY|--- |[ ]\* Origin)' | sed '/^$/d' >"$E2E_TMP/original.txt"
body_lines "$copied" | grep -av $'^\x01' | grep -av '^\* ' | sed '/^$/d' >"$E2E_TMP/copied.txt"
cmp -s "$E2E_TMP/original.txt" "$E2E_TMP/copied.txt" || e2e_fail "the copy's text is not the original's bytes"
iconv -f CP866 -t UTF-8 <"$E2E_TMP/copied.txt" | grep -qxF -- "Привет, все!" || e2e_fail "the copy is not CP866"

e2e_keys M-x
e2e_wait_exit
echo "carry_test: ok"
