# End-to-end harness: runs build/kavel in a detached tmux session of 80x25 on a private tmux
# server, types keys, reads the pane back as text. Every wait is bounded polling; the session
# and the server are always killed on exit. Source it, then call e2e_init.
#
#   e2e_init                      private server, temporary directory $E2E_TMP, terminal type
#   e2e_start_shell               the session with a plain shell in it
#   e2e_start_on_demo TOOL        builds the demo system into $demo with TOOL (kavel-demo) and
#                                 starts the shell inside it
#   e2e_run_kavel ARGS...         types "kavel ARGS; echo exit code" into that shell
#   e2e_keys KEY...               tmux key names (Right, PgDn, F1, C-F4, M-x, Escape, ...);
#                                 wait for each key's effect before sending Escape and a key
#                                 after it, or the two arrive as one Alt key
#   e2e_wait_for TEXT [SECONDS]   until the pane shows TEXT (fails with the pane on timeout)
#   e2e_wait_gone TEXT [SECONDS]  until the pane no longer shows TEXT
#   e2e_wait_row N TEXT [SECONDS] until row N (from 1) shows TEXT
#   e2e_wait_exit [SECONDS]       until kavel has ended; sets E2E_EXIT to its exit code
#   e2e_row N                     row N (from 1) of the pane
#   e2e_assert_row N TEXT         row N contains TEXT
#   e2e_fail MESSAGE              reports, shows the pane and ends the test with 1
set -u

E2E_COLS=80
E2E_ROWS=25
E2E_DEFAULT_WAIT=${E2E_DEFAULT_WAIT:-15}   # seconds; generous for sanitizer builds
E2E_POLL=0.05
E2E_SESSION=kavel-e2e
E2E_SOCKET=""
E2E_TMP=""
E2E_TERM=""
E2E_EXIT=""
E2E_NAME=$(basename "${0%.sh}")

e2e_log() { printf '%s: %s\n' "$E2E_NAME" "$*" >&2; }

e2e_tmux() { tmux -L "$E2E_SOCKET" "$@"; }

e2e_cleanup() {
  if [ -n "$E2E_SOCKET" ]; then
    local pid
    pid=$(tmux -L "$E2E_SOCKET" display-message -p -t "$E2E_SESSION" '#{pane_pid}' 2>/dev/null)
    tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
    # The hang-up ends the shell and whatever runs in it; give them a moment to go, since
    # KAVEL writes its last-read pointer when the terminal hangs up.
    if [ -n "$pid" ]; then
      local i
      for i in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
      done
    fi
  fi
  if [ -n "$E2E_TMP" ] && [ -d "$E2E_TMP" ]; then
    rm -rf -- "$E2E_TMP"
  fi
}

e2e_capture() {
  e2e_tmux capture-pane -p -t "$E2E_SESSION" 2>/dev/null
}

e2e_fail() {
  e2e_log "FAIL: $*"
  if [ -n "$E2E_SOCKET" ]; then
    echo "----- pane -----" >&2
    e2e_capture | sed 's/^/|/' >&2
    echo "----------------" >&2
  fi
  exit 1
}

# The terminal type the pane gets: tmux's own when its terminfo entry exists.
e2e_pick_term() {
  local t
  for t in tmux-256color screen-256color screen; do
    if command -v infocmp >/dev/null; then
      infocmp "$t" >/dev/null 2>&1 || continue
    elif ! ls /etc/terminfo/?/"$t" /lib/terminfo/?/"$t" /usr/share/terminfo/?/"$t" >/dev/null 2>&1; then
      continue
    fi
    echo "$t"
    return 0
  done
  return 1
}

e2e_init() {
  # The program is typed into a shell that may change directory.
  if [ -n "${KAVEL:-}" ]; then
    [ -x "$KAVEL" ] || e2e_fail "no program at $KAVEL"
    KAVEL=$(realpath -- "$KAVEL")
  fi
  command -v tmux >/dev/null || e2e_fail "tmux is not installed (scripts/deps.sh installs it)"
  E2E_TERM=$(e2e_pick_term) || e2e_fail "no terminfo for tmux-256color or screen-256color (install ncurses-term)"
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kavel-e2e.XXXXXX") || e2e_fail "mktemp failed"
  E2E_SOCKET="kavel-e2e-$$-$RANDOM"
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM HUP
  # A configuration of our own: no status line (the pane is the whole 80x25 window), no user
  # settings, the chosen terminal type, and Esc passed on at once.
  cat >"$E2E_TMP/tmux.conf" <<EOF
set -g default-terminal "$E2E_TERM"
set -g status off
set -g escape-time 0
set -g history-limit 100
set -g remain-on-exit off
set -g default-size ${E2E_COLS}x${E2E_ROWS}
EOF
}

e2e_start_shell() {
  unset TMUX
  # A plain shell with a known prompt; the locale makes ncursesw and tmux speak UTF-8.
  local locale=C.UTF-8
  locale -a 2>/dev/null | grep -qi '^c\.utf-\?8$' || locale=$(locale -a 2>/dev/null | grep -i 'utf-\?8' | head -n1)
  LC_ALL=${locale:-C.UTF-8} TERM=$E2E_TERM tmux -u -L "$E2E_SOCKET" -f "$E2E_TMP/tmux.conf" \
    new-session -d -s "$E2E_SESSION" -x "$E2E_COLS" -y "$E2E_ROWS" \
    "env -i HOME=\"$E2E_TMP\" HISTFILE= PATH=\"$PATH\" LC_ALL=\"${locale:-C.UTF-8}\" TERM=\"$E2E_TERM\" \
     ${ASAN_OPTIONS:+ASAN_OPTIONS=\"$ASAN_OPTIONS\"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=\"$UBSAN_OPTIONS\"} \
     PS1='e2e\$ ' bash --norc --noprofile -i" ||
    e2e_fail "tmux could not start a session"
  e2e_wait_for 'e2e$' 10
  local size
  size=$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_width}x#{pane_height}')
  [ "$size" = "${E2E_COLS}x${E2E_ROWS}" ] || e2e_fail "pane is $size, not ${E2E_COLS}x${E2E_ROWS}"
}

e2e_start_on_demo() {
  demo=$E2E_TMP/demo
  "$1" "$demo" >/dev/null || e2e_fail "kavel-demo failed"
  e2e_start_shell
  e2e_type_line "cd $(printf '%q' "$demo")"
}

# Types a line into the shell literally, then Enter.
e2e_type_line() {
  e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"
  e2e_tmux send-keys -t "$E2E_SESSION" Enter
}

e2e_run_kavel() {
  local cmd q
  cmd=$(printf '%q ' "$KAVEL" "$@")
  q=$(printf '%q' "$E2E_TMP/exit-code")
  rm -f "$E2E_TMP/exit-code"
  e2e_type_line "clear; ${cmd}; echo \$? > $q"
}

e2e_keys() {
  local k
  for k in "$@"; do
    e2e_tmux send-keys -t "$E2E_SESSION" "$k" || e2e_fail "tmux did not take key $k"
  done
}

e2e_shows() { e2e_capture | grep -qF -- "$1"; }

e2e_wait_for() {
  local text=$1 limit=${2:-$E2E_DEFAULT_WAIT}
  local end=$((SECONDS + limit))
  while :; do
    e2e_shows "$text" && return 0
    [ "$SECONDS" -ge "$end" ] && e2e_fail "waited ${limit}s for \"$text\""
    sleep "$E2E_POLL"
  done
}

e2e_wait_gone() {
  local text=$1 limit=${2:-$E2E_DEFAULT_WAIT}
  local end=$((SECONDS + limit))
  while :; do
    e2e_shows "$text" || return 0
    [ "$SECONDS" -ge "$end" ] && e2e_fail "waited ${limit}s for \"$text\" to go"
    sleep "$E2E_POLL"
  done
}

e2e_wait_row() {
  local n=$1 text=$2 limit=${3:-$E2E_DEFAULT_WAIT}
  local end=$((SECONDS + limit))
  while :; do
    case "$(e2e_row "$n")" in *"$text"*) return 0 ;; esac
    [ "$SECONDS" -ge "$end" ] && e2e_fail "waited ${limit}s for row $n to show \"$text\""
    sleep "$E2E_POLL"
  done
}

e2e_wait_exit() {
  local limit=${1:-$E2E_DEFAULT_WAIT}
  local end=$((SECONDS + limit))
  while [ ! -s "$E2E_TMP/exit-code" ]; do
    [ "$SECONDS" -ge "$end" ] && e2e_fail "kavel did not end within ${limit}s"
    sleep "$E2E_POLL"
  done
  E2E_EXIT=$(cat "$E2E_TMP/exit-code")
}

e2e_row() { e2e_capture | sed -n "${1}p"; }

# Shift-F4: a copy of message N into the area the keys choose in the area list (the status
# flags confirmed), then the answer given to the kill question (Y or N).
e2e_copy_message() {
  e2e_keys S-F4
  e2e_wait_for "Copy message into area"
  e2e_keys $1
  e2e_wait_for "Status Flags"
  e2e_keys Enter
  e2e_wait_for "Delete Message # $2"
  e2e_keys "$3"
  e2e_wait_gone "Delete Message # $2"
}

# F5 to an area: the first letter of its name, the text of the list row it selects, the text
# of its area line (row 1); then any "Switching to translation" box is waited out.
e2e_goto_area() {
  e2e_keys F5
  e2e_wait_for "Change Area"
  e2e_keys "$1"
  e2e_wait_for "$2"
  e2e_keys Enter
  e2e_wait_gone "Change Area"
  e2e_wait_row 1 "$3"
  e2e_wait_gone "Switching to translation"
}

e2e_assert_row() {
  local row
  row=$(e2e_row "$1")
  case "$row" in
    *"$2"*) ;;
    *) e2e_fail "row $1 does not show \"$2\": [$row]" ;;
  esac
}

e2e_assert_shows() { e2e_shows "$1" || e2e_fail "the pane does not show \"$1\""; }
e2e_assert_not_shows() { ! e2e_shows "$1" || e2e_fail "the pane still shows \"$1\""; }

# A 16-bit little-endian word from a file (the last-read pointer); empty file = 0.
e2e_word_le() {
  local bytes
  bytes=$(od -An -tu1 -N2 -- "$1" | tr -s ' ')
  set -- $bytes
  echo $(( ${1:-0} + 256 * ${2:-0} ))
}

# A file in dir whose name equals name without regard to case.
e2e_find_nocase() {
  find "$1" -maxdepth 1 -type f -iname "$2" | head -n1
}

# A stored message header written from a script: a text field (the text, then NUL bytes up to
# its width) and a 16-bit little-endian word.
e2e_field() {
  printf '%s' "$1"
  head -c $(($2 - ${#1})) /dev/zero
}
e2e_word() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }

# The working places of a crashmail system in DIR, as crashmail.prefs lines: log, dupes,
# inbound, outbound, temp, packets and stats (the directories are the caller's to make).
e2e_crashmail_paths() {
  cat <<PREFS
LOGFILE "$1/crashmail.log"
LOGLEVEL 3
DUPEFILE "$1/dupes" 200
DUPEMODE IGNORE
INBOUND "$1/inbound"
OUTBOUND "$1/outbound"
TEMPDIR "$1/temp"
CREATEPKTDIR "$1/temp"
PACKETDIR "$1/packets"
STATSFILE "$1/stats"
PREFS
}
