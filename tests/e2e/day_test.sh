#!/usr/bin/env bash
# A sysop's day, end to end. The uplink 2:280/2 writes netmail and echomail into a base of its
# own, Debian's crashmail SCANs it into packets and crashmail TOSSes them into our base at
# 2:280/1. Then in build/kavel (in tmux): the netmail is read and answered with a quote, one echo
# message answered publicly and one privately, one forwarded into another echo area, a netmail
# copied into the local area and killed, three marked and exported, a text searched, a message
# stored, a range deleted and a subject changed; quit. Afterwards every file KAVEL wrote is
# checked byte for byte (headers, kludge order, text, trailer, the export file), every tossed
# file it touched differs only where it had to, crashmail SCAN exports exactly what should go
# out, and the exit code and KAVEL.OUT are right. One tossed message carries ESC and other
# control bytes: neither the pane nor tmux's raw output may show their effect. Under a sanitizer
# build any finding fails the run (ASAN_OPTIONS and UBSAN_OPTIONS send reports to files).
# Exits 77 (skipped) when crashmail is not installed.
# Usage: day_test.sh KAVEL
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: day_test.sh KAVEL}
if ! command -v crashmail >/dev/null; then
  echo "day_test: crashmail is not installed (scripts/deps.sh installs it); skipped"
  exit 77
fi
export LC_ALL=C
e2e_init
# A failure shows the sanitizers' reports too, when there are any.
eval "$(declare -f e2e_fail | sed '1s/e2e_fail/e2e_fail_with_pane/')"
e2e_fail() {
  if [ -n "${san:-}" ] && [ -n "$(ls -A "$san" 2>/dev/null)" ]; then
    echo "----- sanitizer reports -----" >&2
    head -n 60 "$san"/* >&2
  fi
  e2e_fail_with_pane "$@"
}
# crashmail, bounded in time like every wait here.
crashmail_bin=$(command -v crashmail)
crashmail() { timeout 60 "$crashmail_bin" "$@"; }

sys=$E2E_TMP/sys
net=$sys/net
fido=$sys/fido
linux=$sys/linux
local_dir=$sys/local
store=$sys/store
up=$E2E_TMP/uplink
san=$E2E_TMP/sanitizer
mkdir -p "$net" "$fido" "$linux" "$local_dir" "$store" "$sys/inbound" "$sys/outbound" \
  "$sys/temp" "$sys/packets" "$sys/bad" "$san" \
  "$up/net" "$up/fido" "$up/linux" "$up/bad" "$up/outbound" "$up/temp" "$up/packets" "$up/inbound"

# A finding of the sanitizers, when kavel has them, goes to a file of its own and ends kavel.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}halt_on_error=1:abort_on_error=0:log_path=$san/asan"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1:log_path=$san/ubsan"

cat >"$sys/KAVEL.CFG" <<CFG
SYSOP     Joe Sysop
SYSTEM    Day Test System
NODE      2:280/1
USEMSGID
LOGFILE   $sys/kavel.log
AREA      1,M,Netmail,,$net
AREA      2,E,Fido Test,FIDO.TEST,$fido
AREA      3,E,Linux General,LINUX.GENERAL,$linux
AREA      4,L,Local notes,,$local_dir
STOREAREA $store
CFG

# ---- The uplink writes its mail, crashmail packs it and tosses it into our base ----

# A message as the uplink's editor leaves it (Local, not yet sent; Private too with
# attr=257): from, from net/node, to, to net/node, subject, then the body lines (each ended by
# CR) and the closing NUL.
make_msg() {
  local file=$1 from=$2 onet=$3 onode=$4 to=$5 dnet=$6 dnode=$7 subject=$8
  shift 8
  {
    e2e_field "$from" 36
    e2e_field "$to" 36
    e2e_field "$subject" 72
    e2e_field "05 Mar 24  09:07:03" 20
    e2e_word 0 ; e2e_word "$dnode" ; e2e_word "$onode" ; e2e_word 0 ; e2e_word "$onet" ; e2e_word "$dnet"
    head -c 8 /dev/zero
    e2e_word 0 ; e2e_word "${attr:-256}" ; e2e_word 0
    local l
    for l in "$@"; do printf '%s\r' "$l"; done
    printf '\0'
  } >"$file"
}
# An echo message of the uplink's FIDO.TEST from a node of net 280.
echo_msg() {
  local n=$1 from=$2 node=$3 subject=$4 id=$5
  shift 5
  make_msg "$up/fido/$n.msg" "$from" 280 "$node" "All" 0 0 "$subject" \
    $'\001'"MSGID: 2:280/$node $id" "$@" "--- $from's editor" " * Origin: $from's point (2:280/$node)"
}
# The text bytes that must not act on a terminal.
hostile=$'\e]2;PWNED\a\e[2J\e[31mRED\ec\x0e\x0f\x08\x0b\x0c\x7f\x9b31m\x9d0;PWNED2\x07 a\x01b'

attr=257 make_msg "$up/net/2.msg" "Bob Uplink" 280 2 "Joe Sysop" 280 1 "Your node" \
  $'\001MSGID: 2:280/2 11111111' "Hi Joe," "" "your node is in the nodelist now." "" "--- Bob"
attr=257 make_msg "$up/net/3.msg" "Carol Remote" 280 7 "Joe Sysop" 280 1 "For your notes" \
  $'\001MSGID: 2:280/7 77777777' "Keep this one somewhere safe."
echo_msg 2 "Alice Sender" 5 "Echo test" 22222222 "Does this echo reach you?"
echo_msg 3 "Dave Private" 9 "Ask me privately" 33333333 "Write to me by netmail, please."
echo_msg 4 "Eve Mallory" 13 "Terminal test" 44444444 "Before the bytes:" "$hostile" "After the bytes."
echo_msg 5 "Frank Ford" 15 "Mark one" 55555555 "The first one to mark."
echo_msg 6 "Gina Gold" 16 "Mark two" 66666666 "The second one to mark." "" "With a second paragraph."
echo_msg 7 "Hank Hill" 17 "Mark three" 77770000 "The third one to mark."
echo_msg 8 "Ivy Irons" 18 "Worth passing on" 88888888 "News for the Linux people."
echo_msg 9 "Jack Jones" 19 "Fruit" 99999999 "A kumquat a day."
echo_msg 10 "Kim King" 20 "Old one" aaaa0000 "Delete me."
echo_msg 11 "Lou Lane" 21 "Older one" bbbb0000 "Delete me too, kumquat or not."
echo_msg 12 "Max Mole" 22 "Oldest one" cccc0000 "And me."
make_msg "$up/linux/2.msg" "Nina North" 280 23 "All" 0 0 "Kernel news" \
  $'\001MSGID: 2:280/23 dddd0000' "A new kernel is out." "--- Nina" " * Origin: Nina (2:280/23)"

# A crashmail configuration: $1 our name, $2 our node, $3 the other node, $4 the directory,
# $5 extra lines.
crashmail_prefs() {
  cat <<PREFS
SYSOP "$1"
$(e2e_crashmail_paths "$4")
DEFAULTZONE 2
$5
AKA $2
DOMAIN "FidoNet"
NODE $3 "" ""
ROUTE "2:*/*.*" "$3" $2
NETMAIL "NETMAIL" $2 MSG "$4/net"
AREA "BAD" $2 MSG "$4/bad"
AREA "FIDO.TEST" $2 MSG "$4/fido"
EXPORT $3
AREA "LINUX.GENERAL" $2 MSG "$4/linux"
EXPORT $3
PREFS
}
crashmail_prefs "Bob Uplink" 2:280/2.0 2:280/1.0 "$up" "" >"$up/crashmail.prefs"
crashmail_prefs "Joe Sysop" 2:280/1.0 2:280/2.0 "$sys" "MSG_HIGHWATER" >"$sys/crashmail.prefs"

crashmail SETTINGS "$up/crashmail.prefs" SCAN >"$up/scan.out" 2>&1 ||
  e2e_fail "the uplink's crashmail SCAN failed: $(cat "$up/scan.out")"
# What the uplink's mailer would send us: every packet it made for 2:280/1.
n=0
for p in $(find "$up/outbound" "$up/packets" -type f \( -name '*.out' -o -name '*.pkt' \) | sort); do
  n=$((n + 1))
  cp -- "$p" "$sys/inbound/$(printf '%08x' "$n").pkt"
done
[ "$n" -ge 2 ] || e2e_fail "the uplink made $n packets: $(find "$up" -type f | sort)"
crashmail SETTINGS "$sys/crashmail.prefs" TOSS >"$sys/toss.out" 2>&1 ||
  e2e_fail "crashmail TOSS failed: $(cat "$sys/toss.out")"

# The tossed base: netmail 2 and 3, FIDO.TEST 2 to 12, LINUX.GENERAL 2.
listing() { ls -- "$1" | sed -n 's/^\([0-9]*\)\.msg$/\1/p' | sort -n | tr '\n' ' '; }
[ "$(listing "$net")" = "2 3 " ] || e2e_fail "tossed netmail: $(listing "$net")"
[ "$(listing "$fido")" = "2 3 4 5 6 7 8 9 10 11 12 " ] || e2e_fail "tossed FIDO.TEST: $(listing "$fido")"
[ "$(listing "$linux")" = "2 " ] || e2e_fail "tossed LINUX.GENERAL: $(listing "$linux")"
grep -aqF -- "$hostile" "$fido/4.msg" || e2e_fail "crashmail changed the control bytes of FIDO.TEST 4"
for d in "$net" "$fido" "$linux"; do
  mkdir -p "$E2E_TMP/tossed/$(basename "$d")"
  cp -p -- "$d"/*.msg "$E2E_TMP/tossed/$(basename "$d")/"
done
tossed() { echo "$E2E_TMP/tossed/$1/$2.msg"; }

# ---- The day in KAVEL ----

type_text() { e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"; }
raw=$E2E_TMP/raw-output
: >"$raw"

e2e_start_shell
e2e_type_line "cd $(printf '%q' "$sys")"
# Everything KAVEL sends to the terminal from here on, as the terminal gets it.
e2e_tmux pipe-pane -t "$E2E_SESSION" -O "cat >> $(printf '%q' "$raw")" || e2e_fail "pipe-pane failed"
e2e_run_kavel "-C$sys/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 1 "Netmail"
e2e_wait_row 2 "Msg #  : 2 "
e2e_assert_row 3 "Bob Uplink"
e2e_assert_row 5 "Your node"
e2e_assert_shows "your node is in the nodelist now."

# Reading the netmail: on to Carol's message and back.
e2e_keys Right
e2e_wait_row 2 "Msg #  : 3 "
e2e_assert_row 3 "Carol Remote"
e2e_keys Left
e2e_wait_row 2 "Msg #  : 2 "

# F4 on Bob's netmail: name, address, subject and flags as offered; quoted Normal.
e2e_keys F4
e2e_wait_for "To  : Bob Uplink"
e2e_keys Enter
e2e_wait_for "280/2░"
e2e_keys Enter
e2e_wait_for "Subj: Re: Your node"
e2e_keys Enter
e2e_wait_for "Status Flags"
e2e_keys Enter
e2e_wait_for "How to quote?"
e2e_keys N
e2e_wait_for " > your node is in the nodelist now."
type_text "Thanks, Bob."
e2e_keys Enter
e2e_wait_for "Row : 2"
e2e_keys Escape
e2e_wait_for "Don't Save"
e2e_keys S
e2e_wait_for "Delete Message # 2"
e2e_keys N
e2e_wait_gone "Delete Message # 2"
e2e_wait_row 2 "Msg #  : 2 "
[ -f "$net/4.msg" ] || e2e_fail "the netmail reply is not 4.msg: $(listing "$net")"

# Shift-F4 on Carol's message: a copy into the local area, then the original killed.
e2e_keys Right
e2e_wait_row 2 "Msg #  : 3 "
e2e_copy_message "Down Down Down Enter" 3 Y
e2e_wait_row 2 "Msg #  : "
[ ! -e "$net/3.msg" ] || e2e_fail "Carol's message was not killed"
[ -f "$local_dir/1.msg" ] || e2e_fail "the copy is not local 1.msg: $(listing "$local_dir")"

# F5 to FIDO.TEST; F4 Public on Alice's message.
e2e_keys F5
e2e_wait_for "Change Area"
e2e_keys Down Enter
e2e_wait_row 1 "Fido Test"
e2e_wait_row 2 "Msg #  : 2 "
e2e_keys F4
e2e_wait_for "How to reply."
e2e_keys P
e2e_wait_for "Subj: Re: Echo test"
e2e_keys Enter
e2e_wait_for "How to quote?"
e2e_keys N
e2e_wait_for " > Does this echo reach you?"
type_text "Loud and clear."
e2e_keys Enter
e2e_wait_for "Row : 2"
e2e_keys Escape
e2e_wait_for "Don't Save"
e2e_keys S
e2e_wait_row 6 "Total: 12"
[ -f "$fido/13.msg" ] || e2e_fail "the echo reply is not 13.msg: $(listing "$fido")"

# Dave's message, answered Private (the second button): by netmail to his origin line.
e2e_keys Right
e2e_wait_row 2 "Msg #  : 3 "
e2e_keys F4
e2e_wait_for "How to reply."
e2e_keys Right Enter
e2e_wait_for "To  : Dave Private"
e2e_keys Enter
e2e_wait_for "280/9░"
e2e_keys Enter
e2e_wait_for "Subj: Re: Ask me privately"
e2e_keys Enter
e2e_wait_for "Status Flags"
e2e_keys Enter
e2e_wait_for "How to quote?"
e2e_keys D
e2e_wait_for "Row : 1"
type_text "Here you are, by netmail."
e2e_keys Escape
e2e_wait_for "Don't Save"
e2e_keys S
e2e_wait_gone "Don't Save"
e2e_wait_row 2 "Msg #  : 3 "
[ -f "$net/5.msg" ] || e2e_fail "the private reply is not netmail 5.msg: $(listing "$net")"

# Eve's message: its control bytes are shown as characters, never sent to the terminal raw.
e2e_keys Right
e2e_wait_row 2 "Msg #  : 4 "
e2e_wait_for "After the bytes."
shown_line=$(e2e_capture | grep -F -- "PWNED" || true)
case "$shown_line" in
  *"←]2;PWNED•←[2J←[31mRED←c"*"⌂¢31m¥0;PWNED2• a☺b"*) ;;
  *) e2e_fail "the control bytes are not shown as characters: [$shown_line]" ;;
esac
e2e_assert_row 1 "Fido Test"
e2e_assert_row 25 "F1-Help"
title=$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_title}')
case "$title" in *PWNED*) e2e_fail "a message set the terminal's title: $title" ;; esac

# Ivy's message, forwarded into LINUX.GENERAL (the next area of the list) to All.
e2e_keys 8
e2e_wait_for "Goto Message"
e2e_keys Enter
e2e_wait_row 2 "Msg #  : 8 "
e2e_keys S-F1
e2e_wait_for "Forward message in area"
e2e_keys Down Enter
e2e_wait_for "To  : All"
e2e_keys Enter
e2e_wait_gone "To  :"
e2e_wait_row 2 "Msg #  : 8 "
[ -f "$linux/3.msg" ] || e2e_fail "the forward is not LINUX.GENERAL 3.msg: $(listing "$linux")"

# Marks on 5, 6 and 7; Shift-F7 writes the marked ones into the proposed A_2.TXT.
for m in 5 6 7; do
  e2e_keys "$m"
  e2e_wait_for "Goto Message"
  e2e_keys Enter
  e2e_wait_row 2 "Msg #  : $m "
  e2e_keys F9
  e2e_wait_row 2 "*MARKED*"
done
e2e_wait_row 6 "Mark: 3"
e2e_keys S-F7
e2e_wait_for "Marked messages or current?"
e2e_keys M
e2e_wait_for "Enter filename to write exported message to."
e2e_assert_shows "$sys/A_2.TXT"
e2e_keys Enter
e2e_wait_for "Export Handle"
e2e_keys Enter
e2e_wait_gone "Export Handle"
e2e_wait_row 25 "F1-Help"
[ -f "$sys/A_2.TXT" ] || e2e_fail "Shift-F7 wrote no A_2.TXT"

# Alt-F9: the messages holding "kumquat" are marked too, the first one shown.
e2e_keys M-F9
e2e_wait_for "Enter string to search for."
type_text "KUMQUAT"
e2e_keys Enter
e2e_wait_gone "Enter string to search for."
e2e_wait_row 2 "Msg #  : 9 "
e2e_assert_row 2 "*MARKED*"
e2e_wait_row 6 "Mark: 5"

# Shift-F5 on it: the current one alone goes to the store area.
e2e_keys S-F5
e2e_wait_for "Marked messages or current?"
e2e_keys C
e2e_wait_gone "Marked messages or current?"
for i in $(seq 1 200); do [ -f "$store/2.msg" ] && break; sleep 0.05; done
[ -f "$store/2.msg" ] || e2e_fail "the store area has no 2.msg: $(ls "$store")"
e2e_wait_row 25 "F1-Help"

# Alt-F2 X->Y: 10 to 12 go, the marked 11 with them.
e2e_keys M-F2
e2e_wait_for "Delete Messages in area"
e2e_keys X
e2e_wait_for "Enter FIRST Message To Delete"
e2e_keys BSpace BSpace BSpace BSpace BSpace 1 0 Enter
e2e_wait_for "Enter LAST Message To Delete"
e2e_keys BSpace BSpace BSpace BSpace BSpace 1 2 Enter
e2e_wait_for "About to delete"
e2e_assert_shows "Message 10 To 12"
e2e_keys C
e2e_wait_gone "About to delete"
e2e_wait_row 6 "Total: 9"
e2e_assert_row 6 "Mark: 4"
[ "$(listing "$fido")" = "2 3 4 5 6 7 8 9 13 " ] || e2e_fail "FIDO.TEST after the delete: $(listing "$fido")"

# Back in netmail, Alt-F3 on the reply to Bob: its subject gets ", corrected".
e2e_keys F5
e2e_wait_for "Change Area"
e2e_keys Up Enter
e2e_wait_row 1 "Netmail"
e2e_keys 4
e2e_wait_for "Goto Message"
e2e_keys Enter
e2e_wait_row 2 "Msg #  : 4 "
e2e_keys M-F3
e2e_wait_for " Change Message "
e2e_keys F6
e2e_wait_for "Subj:"
type_text ", corrected"
e2e_wait_for "Re: Your node, corrected"
e2e_keys Enter
e2e_wait_gone "Subj:"
e2e_keys Enter
e2e_wait_gone " Change Message "
e2e_wait_row 5 "Re: Your node, corrected"

e2e_keys M-x
e2e_wait_exit 60
e2e_tmux pipe-pane -t "$E2E_SESSION" || true

# ---- What the sanitizers and the terminal saw ----

findings=$(find "$san" -type f 2>/dev/null)
[ -z "$findings" ] || e2e_fail "sanitizer findings: $(cat $findings | head -40)"
[ "$E2E_EXIT" = 7 ] || e2e_fail "exit code $E2E_EXIT, expected 7 (local 1 + echomail 2 + netmail 4)"
cmp -s "$sys/KAVEL.OUT" <(printf 'FIDO.TEST\r\r\nLINUX.GENERAL\r\r\n') ||
  e2e_fail "KAVEL.OUT: $(od -c "$sys/KAVEL.OUT" 2>&1 | head -5)"

[ -s "$raw" ] || e2e_fail "tmux recorded no output of the pane"
# Nothing of the message acts on the terminal: no OSC (title), no bell, no full reset, no
# device control string, no C1 control in any form, and the text is valid UTF-8 throughout.
has_bytes() { LC_ALL=C grep -qaF -- "$1" "$raw"; }
for seq in $'\e]' $'\a' $'\ec' $'\eP' $'\e[31mRED' $'\xc2\x9b' $'\xc2\x9d' "PWNED"$'\a'; do
  ! has_bytes "$seq" || e2e_fail "the terminal got $(printf %q "$seq")"
done
iconv -f UTF-8 -t UTF-8 "$raw" >/dev/null 2>&1 || e2e_fail "the terminal got bytes that are not UTF-8"
has_bytes "←]2;PWNED•←[2J←[31mRED←c" || e2e_fail "the raw output lacks the control bytes as characters"

# ---- Every file written, byte for byte ----

# Hex helpers: a text, NUL bytes, a padded field, a 16-bit word, a file, and back to bytes.
hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }
nuls() { head -c "$1" /dev/zero | od -An -v -tx1 | tr -d ' \n'; }
hfield() { printf '%s%s' "$(hex "$1")" "$(nuls $(($2 - ${#1})))"; }
hword() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
filehex() { od -An -v -tx1 -- "$1" | tr -d ' \n'; }
unhex() { local h; h=$(cat); printf "$(printf '%s' "$h" | sed 's/../\\x&/g')"; }
# The date a save wrote at offset 144, checked for its form "DD Mon YY HH:MM:SS" and two NULs.
saved_date() {
  local d
  d=$(dd if="$1" bs=1 skip=144 count=18 2>/dev/null)
  [[ "$d" =~ ^[0-3][0-9]\ (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\ [0-9][0-9]\ [0-2][0-9]:[0-5][0-9]:[0-5][0-9]$ ]] ||
    e2e_fail "$1: the date is \"$d\""
  [ "$(dd if="$1" bs=1 skip=162 count=2 2>/dev/null | od -An -tx1 | tr -d ' ')" = 0000 ] ||
    e2e_fail "$1: the date is not followed by two NULs"
  printf '%s' "$d"
}
# The serial of our MSGID line in a file (eight hex digits).
serial_of() {
  local s
  s=$(tail -c +191 -- "$1" | tr '\r\0' '\n\n' | sed -n 's/^\x01MSGID: 2:280\/1 \([0-9a-f]\{8\}\)$/\1/p' | head -n1)
  [ -n "$s" ] || e2e_fail "$1 has no MSGID line of ours"
  printf '%s' "$s"
}
# The stored header KAVEL writes: from, to, subject, date, the words (times read 0, dest node,
# orig node, cost 0, orig net, dest net), the two stamps 0, reply to, attributes, next reply.
header_hex() {
  local from=$1 to=$2 subject=$3 date=$4 dnode=$5 onode=$6 onet=$7 dnet=$8 reply=$9 attr=${10} next=${11}
  printf '%s' "$(hfield "$from" 36)$(hfield "$to" 36)$(hfield "$subject" 72)$(hex "$date")$(nuls 2)"
  printf '%s' "$(hword 0)$(hword "$dnode")$(hword "$onode")$(hword 0)$(hword "$onet")$(hword "$dnet")"
  printf '%s' "$(nuls 8)$(hword "$reply")$(hword "$attr")$(hword "$next")"
}
# The file must hold exactly these bytes (given in hex).
expect_file() {
  local file=$1 want=$2
  printf '%s' "$want" | unhex >"$E2E_TMP/expected"
  cmp -s "$file" "$E2E_TMP/expected" && return 0
  echo "----- $file differs: cmp -l (offset, got, expected in octal) -----" >&2
  cmp -l "$file" "$E2E_TMP/expected" 2>&1 | head -20 >&2
  echo "----- got -----" >&2; od -c "$file" | head -40 >&2
  echo "----- expected -----" >&2; od -c "$E2E_TMP/expected" | head -40 >&2
  e2e_fail "$file is not what was expected"
}
# Text lines ended by CR LF, as KAVEL writes them.
lines_hex() {
  local l
  for l in "$@"; do printf '%s0d0a' "$(hex "$l")"; done
}
local_bit=256 sent_bit=8 recvd_bit=4 killsent_bit=128 private_bit=1
trailer=("" "--- KAVEL 3.00" " * Origin: Day Test System (2:280/1)" "SEEN-BY: 280/1")

# Netmail 4, the quoted reply to Bob, private as his message was, changed: its subject, and
# nothing else.
f=$net/4.msg
expect_file "$f" "$(header_hex "Joe Sysop" "Bob Uplink" "Re: Your node, corrected" "$(saved_date "$f")" 2 1 280 280 2 $((private_bit | local_bit)) 0)$(lines_hex \
  $'\001'"MSGID: 2:280/1 $(serial_of "$f")" $'\001'"REPLY: 2:280/2 11111111" "Thanks, Bob." \
  " > Hi Joe," " > " " > your node is in the nodelist now.")00"
# Netmail 5, the private reply to Dave at the address of his origin line.
f=$net/5.msg
expect_file "$f" "$(header_hex "Joe Sysop" "Dave Private" "Re: Ask me privately" "$(saved_date "$f")" 9 1 280 280 0 $local_bit 0)$(lines_hex \
  $'\001'"MSGID: 2:280/1 $(serial_of "$f")" $'\001'"REPLY: 2:280/9 33333333" \
  " * Message is a private reply from echo area FIDO.TEST" "Here you are, by netmail.")00"
# FIDO.TEST 13, the public reply to Alice: linked to 2, to our own address, with the trailer.
f=$fido/13.msg
expect_file "$f" "$(header_hex "Joe Sysop" "Alice Sender" "Re: Echo test" "$(saved_date "$f")" 1 1 280 280 2 $local_bit 0)$(lines_hex \
  $'\001'"MSGID: 2:280/1 $(serial_of "$f")" $'\001'"REPLY: 2:280/5 22222222" "Loud and clear." \
  " > Does this echo reach you?" "${trailer[@]}")00"
# LINUX.GENERAL 3, the forward of Ivy's message: her name, node and subject, the notes (an
# echo message is addressed to no node), her text without its control and trailer lines, our
# trailer.
f=$linux/3.msg
expect_file "$f" "$(header_hex "Ivy Irons" "All" "Worth passing on" "$(saved_date "$f")" 1 18 280 280 0 $local_bit 0)$(lines_hex \
  $'\001'"MSGID: 2:280/1 $(serial_of "$f")" \
  "* Message is Forwarded by Joe Sysop On 2:280/1" "* Originally to All" \
  "* Original message from area FIDO.TEST" "* Message originally created at 2:280/18" "" \
  "News for the Linux people." "${trailer[@]}")00"

# The tossed files as crashmail wrote them, but for the words KAVEL had to change: netmail 2
# is marked received and answered by 4, FIDO.TEST 2 answered by 13. Everything else, FIDO.TEST
# 2 to 9 and LINUX.GENERAL 2, byte for byte as tossed.
patched_hex() {  # file, attributes to add, next reply
  local h
  h=$(filehex "$1")
  local attr=$(( 0x${h:374:2}${h:372:2} | $2 ))
  printf '%s%s%s%s' "${h:0:372}" "$(hword "$attr")" "$(hword "$3")" "${h:380}"
}
expect_file "$net/2.msg" "$(patched_hex "$(tossed net 2)" $recvd_bit 4)"
expect_file "$fido/2.msg" "$(patched_hex "$(tossed fido 2)" 0 13)"
for m in 3 4 5 6 7 8 9; do
  cmp -s "$fido/$m.msg" "$(tossed fido "$m")" || e2e_fail "FIDO.TEST $m.msg changed"
done
cmp -s "$linux/2.msg" "$(tossed linux 2)" || e2e_fail "LINUX.GENERAL 2.msg changed"

# A header as KAVEL read it from a tossed file and stores it again: crashmail leaves bytes
# after the NUL of its text fields, which a copy does not carry.
clean_header_hex() {
  local h t range off len
  h=$(filehex "$1")
  for range in 0:36 36:36 72:72 144:20; do
    off=${range%:*} len=${range#*:}
    t=$(dd if="$1" bs=1 skip="$off" count="$len" 2>/dev/null | tr '\0' '\n' | head -n1)
    printf '%s' "$(hfield "$t" "$len")"
  done
  printf '%s' "${h:328:52}"
}
# Local 1, the copy of Carol's netmail: a new message of ours with her names, subject and
# address (to our own, in a local area), Private and Local; the notes, her text.
f=$local_dir/1.msg
expect_file "$f" "$(header_hex "Carol Remote" "Joe Sysop" "For your notes" "$(saved_date "$f")" 1 7 280 280 0 $((private_bit | local_bit)) 0)$(lines_hex \
  "* Message is Copied by Joe Sysop On 2:280/1" "* Original message from area \"Netmail\"" \
  "* Message originally created at 2:280/7" "" "Keep this one somewhere safe.")00"
# Store 2 (the store area is a netmail area, whose numbers start at 2): Jack's message as
# tossed, header and body, after the line naming its area. crashmail leaves the origin of an
# echo message in its origin line only; the reader takes it from there (2:280/19), and so does
# the stored header.
f=$(tossed fido 9)
h=$(clean_header_hex "$f")
h="${h:0:336}$(hword 19)${h:340:4}$(hword 280)${h:348}"
expect_file "$store/2.msg" "$h$(hex " * Original Area : (ECHO) FIDO.TEST")0d0a$(filehex "$f" | cut -c381-)"

# The export file: the three marked messages in the export layout.
export_hex() {  # number, from, subject, text lines...
  local n=$1 from=$2 subject=$3
  shift 3
  lines_hex "" "-- Message #$(printf '%5d' "$n") $(printf '%.0s-' $(seq 1 59))" \
    "Area   : #2 Fido Test, FIDO.TEST" "From   : $(printf '%-31s' "$from") " \
    "To     : $(printf '%-31s' "All") " "Subject: $subject" "Status : Sent " \
    "Dated  : 05 Mar 24  09:07:03" "$(printf '%.0s-' $(seq 1 77))" "$@"
}
expect_file "$sys/A_2.TXT" "$(export_hex 5 "Frank Ford" "Mark one" "The first one to mark." \
  "--- Frank Ford's editor" " * Origin: Frank Ford's point (2:280/15)")$(export_hex 6 "Gina Gold" "Mark two" \
  "The second one to mark." "" "With a second paragraph." "--- Gina Gold's editor" \
  " * Origin: Gina Gold's point (2:280/16)")$(export_hex 7 "Hank Hill" "Mark three" "The third one to mark." \
  "--- Hank Hill's editor" " * Origin: Hank Hill's point (2:280/17)")"

# The log names every save, in order.
log=$(tr -d '\r' <"$sys/kavel.log")
order=$(grep -o 'KAVEL [A-Za-z-]* #[0-9]* [LEM] [A-Za-z_. ]*' <<<"$log" | tr '\n' '|')
[ "$order" = "KAVEL Reply #4 M Netmail|KAVEL Copy #1 L Local notes|KAVEL Reply #13 E FIDO.TEST|KAVEL Reply #5 M Netmail|KAVEL Forward #3 E LINUX.GENERAL|KAVEL Storing #2 M KAVEL_STORE|" ] ||
  e2e_fail "the log: $order"

# The last-read pointers: two bytes each, the message the reader left each area on; an area
# never entered gets none.
[ "$(stat -c %s "$net/LASTREAD")" = 2 ] && [ "$(e2e_word_le "$net/LASTREAD")" = 4 ] ||
  e2e_fail "netmail LASTREAD: $(od -An -tx1 "$net/LASTREAD")"
[ "$(stat -c %s "$fido/LASTREAD")" = 2 ] && [ "$(e2e_word_le "$fido/LASTREAD")" = 9 ] ||
  e2e_fail "FIDO.TEST LASTREAD: $(od -An -tx1 "$fido/LASTREAD")"
[ -z "$(e2e_find_nocase "$linux" LASTREAD)" ] || e2e_fail "LINUX.GENERAL got a LASTREAD file"

# No temporary file anywhere.
leftovers=$(find "$sys" -name '.kavel-*')
[ -z "$leftovers" ] || e2e_fail "temporary files left: $leftovers"

# ---- What crashmail sends on ----

for f in "$net/4.msg" "$net/5.msg" "$fido/13.msg" "$linux/3.msg"; do cp -- "$f" "$f.before"; done
crashmail SETTINGS "$sys/crashmail.prefs" SCAN >"$sys/scan.out" 2>&1 ||
  e2e_fail "crashmail SCAN failed: $(cat "$sys/scan.out")"
grep -q "4 messages exported" "$sys/scan.out" || e2e_fail "crashmail SCAN: $(cat "$sys/scan.out")"
# The four it exported: now marked sent and otherwise as KAVEL wrote them, but that crashmail
# writes the zones of a netmail's two ends (2 and 2) over the two words after the nets.
for f in "$net/4.msg" "$net/5.msg" "$fido/13.msg" "$linux/3.msg"; do
  h=$(patched_hex "$f.before" $sent_bit "$(od -An -tu2 -j188 -N2 "$f.before" | tr -d ' ')")
  [ "${f#"$net"}" = "$f" ] || h="${h:0:352}$(hword 2)$(hword 2)${h:360}"
  expect_file "$f" "$h"
  rm -f -- "$f.before"
done
# Everything crashmail wrote for the uplink, one NUL-ended field a line; text lines end in CR.
outgoing() { find "$sys/outbound" "$sys/packets" -type f -exec cat {} + | tr -d '\n' | tr '\0' '\n'; }
expect_out() {
  outgoing | grep -aqF -- "$1" || e2e_fail "the packets lack: $(printf %q "$1")"
}
expect_out_not() {
  ! outgoing | grep -aqF -- "$1" || e2e_fail "the packets hold: $(printf %q "$1")"
}
expect_out "AREA:FIDO.TEST"$'\r'$'\001'"MSGID: 2:280/1 $(serial_of "$fido/13.msg")"$'\r'$'\001'"REPLY: 2:280/5 22222222"$'\r'"Loud and clear."$'\r'" > Does this echo reach you?"$'\r'$'\r'"--- KAVEL 3.00"$'\r'" * Origin: Day Test System (2:280/1)"$'\r'"SEEN-BY: 280/1 2"$'\r'
expect_out "AREA:LINUX.GENERAL"$'\r'$'\001'"MSGID: 2:280/1 $(serial_of "$linux/3.msg")"$'\r'"* Message is Forwarded by Joe Sysop On 2:280/1"$'\r'
expect_out "News for the Linux people."$'\r'$'\r'"--- KAVEL 3.00"$'\r'
for l in "Bob Uplink" "Joe Sysop" "Re: Your node, corrected" "Dave Private" "Re: Ask me privately"; do
  expect_out "$l"
done
expect_out $'\001'"REPLY: 2:280/2 11111111"$'\r'"Thanks, Bob."$'\r'" > Hi Joe,"$'\r'
expect_out $'\001'"REPLY: 2:280/9 33333333"$'\r'" * Message is a private reply from echo area FIDO.TEST"$'\r'"Here you are, by netmail."$'\r'
# Not sent on: the copy, the stored message, the tossed mail.
expect_out_not "Keep this one somewhere safe."
expect_out_not "A kumquat a day."
expect_out_not "Does this echo reach you?"$'\r'"--- Alice"
echo "day_test: ok"
