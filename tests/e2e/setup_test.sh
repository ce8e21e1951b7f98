#!/usr/bin/env bash
# A crashmail system set up for KAVEL by kavel-setup: a crashmail.prefs with *.MSG netmail,
# local and echo areas (one message tossed into an echo area) and a JAM netmail and a JAM local
# area (one message in the JAM local area), which crashmail itself accepts;
# kavel-setup writes KAVEL.CFG and AREAS.BBS from it, KAVEL starts on them and its area list
# (F5) shows every area, and neither the template nor the unconfirmed area.
# Exits 77 (skipped) when crashmail is not installed.
# Usage: setup_test.sh KAVEL KAVEL_SETUP
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: setup_test.sh KAVEL KAVEL_SETUP}
SETUP=${2:?usage: setup_test.sh KAVEL KAVEL_SETUP}
if ! command -v crashmail >/dev/null; then
  echo "setup_test: crashmail is not installed (scripts/deps.sh installs it); skipped"
  exit 77
fi
export LC_ALL=C
e2e_init

sys=$E2E_TMP/sys
msg=$sys/msg
mkdir -p "$sys/inbound" "$sys/outbound" "$sys/temp" "$sys/packets" \
  "$msg/netmail" "$msg/fsxnet" "$msg/notes" "$msg/bad" "$msg/fidotest" "$msg/linux" "$msg/fsx_gen"
cat >"$sys/crashmail.prefs" <<PREFS
SYSOP "Ken Tanaka"
$(e2e_crashmail_paths "$sys")
MSG_HIGHWATER
AKA 2:280/5555.0
DOMAIN "FidoNet"
AKA 21:1/100.0
DOMAIN "fsxNet"
NODE 2:280/1.0 "" ""
NODE 21:1/1.0 "" ""
NETMAIL "NETMAIL" 2:280/5555.0 MSG "$msg/netmail"
NETMAIL "FSXNET_NET" 21:1/100.0 MSG "$msg/fsxnet"
NETMAIL "JAMNET" 2:280/5555.0 JAM "$msg/jamnet"
LOCALAREA "NOTES" 2:280/5555.0 MSG "$msg/notes"
LOCALAREA "JAMNOTES" 2:280/5555.0 JAM "$msg/jamnotes"
AREA "BAD" 2:280/5555.0 MSG "$msg/bad"
AREA "DEFAULT" 2:280/5555.0 MSG "$msg/%a"
AREA "FIDO.TEST" 2:280/5555.0 MSG "$msg/fidotest"
EXPORT %2:280/1.0
AREA "LINUX.GENERAL" 2:280/5555.0 MSG "$msg/linux"
EXPORT 2:280/1.0
AREA "UNCONF.AREA" 2:280/5555.0 MSG "$msg/unconf"
UNCONFIRMED
AREA "FSX_GEN" 21:1/100.0 MSG "$msg/fsx_gen"
EXPORT 21:1/1.0
PREFS
# crashmail reads the file as it stands (a SCAN of the empty base).
timeout 60 crashmail SETTINGS "$sys/crashmail.prefs" SCAN >"$sys/crashmail.out" 2>&1 ||
  e2e_fail "crashmail does not take the prefs: $(cat "$sys/crashmail.out")"
# One echo message, as the tosser leaves it: 190-byte header, text, NUL.
{
  e2e_field "Rolf Hansen" 36 ; e2e_field "All" 36 ; e2e_field "Set-up check" 72
  e2e_field "05 Mar 24  09:07:03" 20
  head -c 26 /dev/zero
  printf 'Hello from the hub.\r\0'
} >"$msg/fidotest/2.msg"

# One message in the JAM local area, as a JAM writer leaves it: base header, one message header
# (sender, receiver, subject), its index record and its text.
le32() { local v=$1; printf '%b' "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24)))"; }
subfield() { printf '%b' "$(printf '\\x%02x' "$1")\\x00\\x00\\x00"; le32 ${#2}; printf %s "$2"; }
jam_text=$'A note kept in JAM.\r'
{ printf 'JAM\0'; le32 1709629623; le32 1; le32 1; le32 4294967295; le32 1; head -c 1000 /dev/zero; } >"$msg/jamnotes.jhr"
{ subfield 2 "Ken Tanaka"; subfield 3 "All"; subfield 6 "Kept in JAM"; } >"$E2E_TMP/subfields"
{
  printf 'JAM\0\x01\0\0\0'; le32 "$(wc -c <"$E2E_TMP/subfields")"; le32 0; le32 4294967295; le32 4294967295
  le32 0; le32 0; le32 0; le32 1709629623; le32 0; le32 0; le32 1; le32 $((0x00800001)); le32 0
  le32 0; le32 ${#jam_text}; le32 4294967295; le32 0
  cat "$E2E_TMP/subfields"
} >>"$msg/jamnotes.jhr"
{ le32 0; le32 1024; } >"$msg/jamnotes.jdx"
printf %s "$jam_text" >"$msg/jamnotes.jdt"
: >"$msg/jamnotes.jlr"

"$SETUP" --system "Setup Test" "$sys/crashmail.prefs" "$sys/kavel" >"$sys/setup.out" 2>&1 ||
  e2e_fail "kavel-setup failed: $(cat "$sys/setup.out")"

e2e_start_shell
e2e_type_line "cd $(printf '%q' "$sys")"
e2e_run_kavel "-C$sys/kavel/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 1 "NETMAIL"
e2e_keys F5
e2e_wait_for "Change Area"
for area in "MATRIX NETMAIL" "MATRIX FSXNET_NET" "MATRIX JAMNET" "LOCAL  NOTES" "LOCAL  JAMNOTES" \
            "ECHO   BAD" "ECHO   FIDO.TEST" \
            "ECHO   LINUX.GENERAL" "ECHO   FSX_GEN"; do
  e2e_assert_shows "$area"
done
e2e_assert_not_shows "UNCONF.AREA"
e2e_assert_not_shows "DEFAULT"
# Four down is JAMNOTES, a JAM area: Enter shows the message in its base.
e2e_keys Down Down Down Down
e2e_wait_for "►5    LOCAL  JAMNOTES"
e2e_keys Enter
e2e_wait_gone "Change Area"
e2e_wait_for "A note kept in JAM."
# Two further down is FIDO.TEST; Enter shows the tossed message.
e2e_keys F5
e2e_wait_for "Change Area"
e2e_keys Down Down
e2e_wait_for "►7    ECHO   FIDO.TEST"
e2e_keys Enter
e2e_wait_gone "Change Area"
e2e_wait_for "Hello from the hub."
e2e_keys M-x
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT, expected 0 (nothing was written)"
echo "setup_test: ok"
