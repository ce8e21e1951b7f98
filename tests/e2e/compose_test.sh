#!/usr/bin/env bash
# What KAVEL writes travels: on a small base, a reply to an inter-zone netmail (routed Direct)
# and a public reply in an echo area are typed and saved through build/kavel in tmux; the exit
# code names both kinds and KAVEL.OUT the echo tag. Then a real tosser, Debian's crashmail,
# scans the areas and exports both, with their text, the echomail trailer and the INTL line.
# Exits 77 (skipped) when crashmail is not installed.
# Usage: compose_test.sh KAVEL
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: compose_test.sh KAVEL}
if ! command -v crashmail >/dev/null; then
  echo "compose_test: crashmail is not installed (scripts/deps.sh installs it); skipped"
  exit 77
fi
e2e_init

sys=$E2E_TMP/sys
net=$sys/net
echo=$sys/echo
mkdir -p "$net" "$echo" "$sys/inbound" "$sys/outbound" "$sys/temp" "$sys/packets"
cat >"$sys/KAVEL.CFG" <<CFG
SYSOP  Joe Sysop
SYSTEM Compose Test System
NODE   2:280/1
USEMSGID
AREA   1,M,Netmail,,$net
AREA   2,E,Fido Test,FIDO.TEST,$echo
CFG

# A message as a tosser leaves it: from, from net/node, to, to net/node, subject, then the body
# lines (each ended by CR) and the closing NUL.
make_msg() {
  local file=$1 from=$2 onet=$3 onode=$4 to=$5 dnet=$6 dnode=$7 subject=$8
  shift 8
  {
    e2e_field "$from" 36
    e2e_field "$to" 36
    e2e_field "$subject" 72
    e2e_field "05 Mar 24  09:07:03" 20
    e2e_word 0                            # times read
    e2e_word "$dnode"
    e2e_word "$onode"
    e2e_word 0                            # cost
    e2e_word "$onet"
    e2e_word "$dnet"
    head -c 8 /dev/zero               # written and arrived stamps
    e2e_word 0                            # reply to
    e2e_word 0                            # attributes
    e2e_word 0                            # next reply
    local l
    for l in "$@"; do printf '%s\r' "$l"; done
    printf '\0'
  } >"$file"
}
make_msg "$net/2.msg" "Bob Sender" 105 6 "Joe Sysop" 280 1 "Across the zones" \
  $'\001INTL 2:280/1 1:105/6' $'\001MSGID: 1:105/6 5e5e5e5e' \
  "Hello Joe," "" "greetings from zone 1." "" "--- Bob's mailer"
make_msg "$echo/2.msg" "Alice Sender" 280 5 "All" 0 0 "Echo test" \
  $'\001MSGID: 2:280/5 1234abcd' \
  "Does this echo reach you?" "" "--- Alice's editor" " * Origin: Alice's BBS (2:280/5)" \
  "SEEN-BY: 280/1 5" $'\001PATH: 280/5'

type_text() { e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"; }

e2e_start_shell
e2e_type_line "cd $(printf '%q' "$sys")"
e2e_run_kavel "-C$sys/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : 2 "

# F4 on the netmail: the name and address are kept, the zone question answered Direct.
e2e_keys F4
e2e_wait_for "To  : Bob Sender"
e2e_keys Enter
e2e_wait_for "1:105/6░"
e2e_keys Enter
e2e_wait_for "Destination node is in a different Zone."
e2e_keys D
e2e_wait_for "Subj: Re: Across the zones"
e2e_keys Enter
e2e_wait_for "Status Flags"
e2e_keys Enter
e2e_wait_for "How to quote?"
e2e_keys N
e2e_wait_for " > greetings from zone 1."
type_text "Thanks for the note, Bob."
e2e_keys Enter
e2e_wait_for "Row : 2"
e2e_keys Escape
e2e_wait_for "Don't Save"
e2e_keys S
# The kill question for the answered message comes without a key: it stays.
e2e_wait_for "Delete Message # 2"
e2e_keys N
e2e_wait_gone "Delete Message # 2"
[ -f "$net/3.msg" ] || e2e_fail "the netmail reply is not 3.msg: $(ls "$net")"

# F5 to the echo area, F4 answered Public.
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
e2e_wait_row 6 "Total: 2"
[ -f "$echo/3.msg" ] || e2e_fail "the echo reply is not 3.msg: $(ls "$echo")"

e2e_keys M-x
e2e_wait_exit
[ "$E2E_EXIT" = 6 ] || e2e_fail "exit code $E2E_EXIT, expected 6 (echomail 2 + netmail 4)"
cmp -s "$sys/KAVEL.OUT" <(printf 'FIDO.TEST\r\r\n') ||
  e2e_fail "KAVEL.OUT: $(od -c "$sys/KAVEL.OUT" 2>&1 | head -3)"

# The attribute word of a message file.
attr() { od -An -tu2 -j186 -N2 "$1" | tr -d ' '; }
sent=8
for f in "$net/3.msg" "$echo/3.msg"; do
  [ $(($(attr "$f") & sent)) = 0 ] || e2e_fail "$f carries the Sent bit before the tosser ran"
done

# crashmail: our node 2:280/1 with an echo link in its zone and a netmail link in zone 1 (its
# packets go to outbound.001).
cat >"$sys/crashmail.prefs" <<PREFS
SYSOP "Joe Sysop"
$(e2e_crashmail_paths "$sys")
DEFAULTZONE 2
MSG_HIGHWATER
AKA 2:280/1.0
DOMAIN "FidoNet"
NODE 2:280/2.0 "" ""
NODE 1:105/6.0 "" ""
ROUTE "1:*/*.*" "1:105/6.0" 2:280/1.0
ROUTE "2:*/*.*" "2:280/2.0" 2:280/1.0
NETMAIL "NETMAIL" 2:280/1.0 MSG "$net"
AREA "FIDO.TEST" 2:280/1.0 MSG "$echo"
EXPORT 2:280/2.0
PREFS
crashmail SETTINGS "$sys/crashmail.prefs" SCAN >"$sys/crashmail.out" 2>&1 ||
  e2e_fail "crashmail SCAN failed: $(cat "$sys/crashmail.out")"
for f in "$net/3.msg" "$echo/3.msg"; do
  [ $(($(attr "$f") & sent)) = "$sent" ] || e2e_fail "crashmail did not export $f: $(cat "$sys/crashmail.log")"
done

# Everything crashmail wrote under a directory, one NUL-ended field a line; lines of text end
# in CR (a LF after it, which readers ignore, is dropped here).
written_under() { find "$1" -type f -exec cat {} + | tr -d '\n' | tr '\0' '\n'; }
expect_in() {
  local where=$1 text=$2
  written_under "$where" | grep -aqF -- "$text" || e2e_fail "$where lacks: $(printf %q "$text")"
}
expect_in "$sys/packets" "AREA:FIDO.TEST"$'\r'
expect_in "$sys/packets" "Loud and clear."$'\r'" > Does this echo reach you?"$'\r'
expect_in "$sys/packets" $'\r'"--- KAVEL 3.00"$'\r'" * Origin: Compose Test System (2:280/1)"$'\r'"SEEN-BY: 280/1 2"$'\r'
expect_in "$sys/packets" $'\001'"REPLY: 2:280/5 1234abcd"$'\r'
expect_in "$sys/outbound.001" $'\001'"INTL 1:105/6 2:280/1"$'\r'
expect_in "$sys/outbound.001" $'\001'"REPLY: 1:105/6 5e5e5e5e"$'\r'
expect_in "$sys/outbound.001" "Thanks for the note, Bob."$'\r'" > Hello Joe,"$'\r'
echo "compose_test: ok"
