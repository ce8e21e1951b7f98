#!/usr/bin/env bash
# Shift-F10 on the demo system. The shell named by SHELL runs in KAVEL's directory, with none
# of KAVEL's files open, on the terminal in its normal mode, cleared, after the size line; when
# it ends, the reader screen and the cursor are back exactly and the keys work. A second, interactive shell takes the terminal's
# foreground, leaves it in line mode with echo, insert mode and bracketed paste on, and is
# killed: KAVEL still gets its screen and keys back, and the shell KAVEL was started from gets
# its terminal back at the end.
# Usage: shell_test.sh KAVEL KAVEL_DEMO
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: shell_test.sh KAVEL KAVEL_DEMO}
DEMO_TOOL=${2:?usage: shell_test.sh KAVEL KAVEL_DEMO}
e2e_init

e2e_start_on_demo "$DEMO_TOOL"

fake=$E2E_TMP/fake-shell
runs=$E2E_TMP/runs
report=$E2E_TMP/shell-report
cat >"$fake" <<EOF
#!/bin/sh
n=\$(cat "$runs" 2>/dev/null || echo 0)
n=\$((n + 1))
echo "\$n" >"$runs"
if [ "\$n" -eq 1 ]; then
  { echo "cwd=\$(pwd -P)"; echo "args=\$#"; stty -a; } >"$report.tmp"
  for fd in /proc/\$\$/fd/*; do echo "fd \$fd -> \$(readlink "\$fd")"; done >"$report.fds"
  mv "$report.tmp" "$report"
  cd /
  exit 0
fi
# An interactive shell takes the terminal's foreground for itself, and killed it cannot give
# it back.
exec /bin/bash --norc --noprofile -i -c 'stty cooked echo; printf "\033(0\033[4h\033[?2004h"; touch "$report.2"; kill -9 \$\$'
EOF
chmod +x "$fake"

# The pane once two looks in a row agree (a repaint may be on its way).
stable_capture() {
  local a b
  a=$(e2e_capture)
  while :; do
    sleep "$E2E_POLL"
    b=$(e2e_capture)
    [ "$a" = "$b" ] && break
    a=$b
  done
  printf '%s\n' "$a"
}

cursor() { e2e_tmux display-message -p -t "$E2E_SESSION" '#{cursor_flag} #{cursor_x},#{cursor_y}'; }

# Until the pane shows exactly the text given (the repaint after the shell takes a moment).
wait_screen() {
  local want=$1 end=$((SECONDS + E2E_DEFAULT_WAIT))
  while [ "$(e2e_capture)" != "$want" ]; do
    if [ "$SECONDS" -ge "$end" ]; then
      diff <(echo "$want") <(e2e_capture) >&2
      e2e_fail "the reader screen is not back as it was"
    fi
    sleep "$E2E_POLL"
  done
}

wait_file() {
  local end=$((SECONDS + E2E_DEFAULT_WAIT))
  while [ ! -e "$1" ]; do
    [ "$SECONDS" -ge "$end" ] && e2e_fail "the shell did not run (no $1)"
    sleep "$E2E_POLL"
  done
}

e2e_type_line "export SHELL=$(printf '%q' "$fake")"
e2e_run_kavel "-C$demo/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : 1 "
e2e_keys Right
e2e_wait_row 2 "Msg #  : 2 "
before=$(stable_capture)
cursor_before=$(cursor)

# 1: a shell that runs and ends.
e2e_keys S-F10
wait_file "$report"
wait_screen "$before"
[ "$(cursor)" = "$cursor_before" ] || e2e_fail "cursor $(cursor), was $cursor_before"
grep -qxF "cwd=$(realpath "$demo")" "$report" || e2e_fail "the shell ran elsewhere: $(head -n1 "$report")"
grep -qxF "args=0" "$report" || e2e_fail "the shell was given arguments"
# None of KAVEL's files (its log is open all the time) is open in the shell.
grep -F "$(realpath "$demo")" "$report.fds" && e2e_fail "the shell inherited a file of KAVEL"
# The terminal was in its normal mode for the shell: lines edited, typing echoed.
grep -qE '(^| )-icanon( |$)' "$report" && e2e_fail "the shell got the terminal without line editing"
grep -qE '(^| )-echo( |$)' "$report" && e2e_fail "the shell got the terminal without echo"
# The lines before the shell went to the terminal's normal screen, under KAVEL's.
normal=$(e2e_tmux capture-pane -a -p -t "$E2E_SESSION" 2>/dev/null)
grep -qE '^Allocated [0-9]+ bytes in memory\.$' <<<"$normal" || e2e_fail "no size line on the normal screen"
# ... on a screen cleared first: the size line is its top line, the command that started
# KAVEL is gone.
grep -qE '^Allocated ' <<<"$(head -n1 <<<"$normal")" || e2e_fail "the normal screen was not cleared: $(head -n1 <<<"$normal")"
grep -qxF 'Type EXIT to return to KAVEL' <<<"$normal" || e2e_fail "no return line on the normal screen"
e2e_keys Right
e2e_wait_row 2 "Msg #  : 3 "
e2e_wait_row 6 "Unread: 5"
# Message 3 as it shows once read (marked received), for after the second shell.
e2e_keys Left
e2e_wait_row 2 "Msg #  : 2 "
e2e_keys Right
e2e_wait_row 2 "Msg #  : 3 "
e2e_wait_row 5 "Flags: P R"
third=$(stable_capture)

# 2: a shell that leaves the terminal in a strange mode and is killed.
e2e_keys Left
e2e_wait_row 2 "Msg #  : 2 "
before=$(stable_capture)
e2e_keys S-F10
wait_file "$report.2"
wait_screen "$before"
[ "$(cursor)" = "$cursor_before" ] || e2e_fail "cursor $(cursor) after the killed shell, was $cursor_before"
# Keys arrive one by one again, and what is drawn lands where it belongs.
e2e_keys Right
wait_screen "$third"
e2e_keys M-x
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT, expected 0"
# The shell KAVEL was started from edits lines and echoes again.
e2e_type_line "echo back-in-the-$((40 + 2))"
e2e_wait_for "back-in-the-42"
echo "shell_test: ok"
