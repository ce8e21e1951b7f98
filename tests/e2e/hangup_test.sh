#!/usr/bin/env bash
# A terminate or a hang-up while reading: the last-read pointer of the area being read is
# written, the terminal comes back, and the exit code is that of a normal quit (nothing was
# written, so 0), not death by the signal. Before that, idle, it sleeps without waking. Then a
# hang-up after the editor, while the carbon copy box asks about a name the user list lacks:
# the text typed is in the recovery file.
# Usage: hangup_test.sh KAVEL KAVEL_DEMO
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: hangup_test.sh KAVEL KAVEL_DEMO}
DEMO_TOOL=${2:?usage: hangup_test.sh KAVEL KAVEL_DEMO}
e2e_init

e2e_start_on_demo "$DEMO_TOOL"
netmail=$demo/mail/netmail

expected=2
for sig in TERM HUP; do
  e2e_run_kavel "-C$demo/KAVEL.CFG"
  e2e_wait_row 25 "F1-Help"
  e2e_wait_row 2 "Msg #  : $((expected - 1)) "
  e2e_keys Right
  e2e_wait_row 2 "Msg #  : $expected "
  pid=$(pgrep -n -f -- "-C$demo/KAVEL.CFG") || e2e_fail "cannot find the kavel process"
  if [ "$sig" = TERM ]; then
    # Idle, KAVEL sleeps until a key or a signal: over two seconds it does not wake (a timer
    # of 250 ms would wake it eight times).
    switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status"; }
    sleep 0.5
    before=$(switches)
    sleep 2
    woke=$(($(switches) - before))
    [ "$woke" -le 1 ] || e2e_fail "idle KAVEL woke $woke times in two seconds"
  fi
  kill -s "$sig" "$pid"
  e2e_wait_exit
  [ "$E2E_EXIT" = 0 ] || e2e_fail "SIG$sig: exit code $E2E_EXIT, expected 0"
  e2e_wait_gone "F1-Help"
  word=$(e2e_word_le "$(e2e_find_nocase "$netmail" lastread)")
  [ "$word" = "$expected" ] || e2e_fail "SIG$sig: last-read holds $word, expected $expected"
  expected=$((expected + 1))
done
# The program runs from a directory of its own, where it keeps its recovery file.
mkdir -p "$E2E_TMP/bin"
cp -- "$KAVEL" "$E2E_TMP/bin/kavel"
KAVEL=$E2E_TMP/bin/kavel
before=$(ls "$netmail")
# A reply (F4) without a quote, up to its empty editor.
open_reply() {
  e2e_run_kavel -C "$demo/KAVEL.CFG"   # the option's value as a word of its own
  e2e_wait_row 25 "F1-Help"
  e2e_keys F4
  e2e_wait_for "Subj: Re: "
  e2e_keys Enter
  e2e_wait_for "Status Flags"
  e2e_keys Enter
  e2e_wait_for "How to quote?"
  e2e_keys D
  e2e_wait_for "Row : 1"
}
open_reply
e2e_tmux send-keys -t "$E2E_SESSION" -l -- "An answer that must survive the hang-up."
e2e_keys Enter
e2e_tmux send-keys -t "$E2E_SESSION" -l -- "CC: Nobody Known Anywhere"
e2e_wait_for "CC: Nobody Known Anywhere"
e2e_keys Escape
e2e_wait_for "Don't Save"
e2e_keys S
e2e_wait_for "Can't find a nodenumber for"
pid=$(pgrep -n -f -- "$E2E_TMP/bin/kavel") || e2e_fail "cannot find the kavel process"
kill -s HUP "$pid"
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "hang-up in the carbon copy box: exit code $E2E_EXIT, expected 0"
rec=$E2E_TMP/bin/KAVEL.REC
[ -f "$rec" ] || e2e_fail "no recovery file after a hang-up in the carbon copy box"
grep -qF "An answer that must survive the hang-up." "$rec" || e2e_fail "the text is not in $rec: $(cat "$rec")"
grep -qF "CC: Nobody Known Anywhere" "$rec" || e2e_fail "the CC: line is not in $rec"
[ "$(ls "$netmail")" = "$before" ] || e2e_fail "a message was saved after all: $(ls "$netmail")"
e2e_wait_for "the text being edited is saved in"

# Typed through tmux in UTF-8, characters outside the screen's code page among them: the
# editor shows them and keeps them, and a hang-up while it is open saves them as typed.
rm -f -- "$rec"
open_reply
typed="Ответ — “мир” € don’t 日本 e$(printf '\xcc\x81')"
e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$typed"
e2e_wait_for "Ответ — “мир” € don’t 日本"
e2e_wait_for "Col : 29 "  # after 24 characters of one column, two wide ones and a mark of none
pid=$(pgrep -n -f -- "$E2E_TMP/bin/kavel") || e2e_fail "cannot find the kavel process"
kill -s HUP "$pid"
e2e_wait_exit
[ -f "$rec" ] || e2e_fail "no recovery file after a hang-up in the editor"
grep -qF -- "$typed" "$rec" || e2e_fail "the typed characters are not in $rec as typed: $(cat "$rec")"
echo "hangup_test: ok"
