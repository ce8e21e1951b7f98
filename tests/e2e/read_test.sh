#!/usr/bin/env bash
# On the demo system: read messages, scroll one, show and hide its kludge lines, open the
# commands menu, quit; the netmail area's last-read file then holds the message read last.
# Usage: read_test.sh KAVEL KAVEL_DEMO
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: read_test.sh KAVEL KAVEL_DEMO}
DEMO_TOOL=${2:?usage: read_test.sh KAVEL KAVEL_DEMO}
e2e_init

e2e_start_on_demo "$DEMO_TOOL"
netmail=$demo/mail/netmail
e2e_run_kavel "-C$demo/KAVEL.CFG"

# The netmail area opens on its last-read message, 1.
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : 1 "
e2e_assert_row 1 "1 Netmail"
e2e_assert_row 3 "Rolf Hansen"
e2e_assert_row 6 "Unread: 7"

# On to the long private netmail from a point, 4.
e2e_keys Right
e2e_wait_row 2 "Msg #  : 2 "
e2e_keys Right
e2e_wait_row 2 "Msg #  : 3 "
e2e_assert_shows "Maria Lopez"
e2e_assert_shows "Mañana"   # CP437 0xA4 reaches the terminal as the character it stands for
e2e_keys Right
e2e_wait_row 2 "Msg #  : 4 "
e2e_assert_row 3 "Ken Tanaka"
e2e_assert_row 3 "280/1.7"
e2e_assert_row 6 "Unread: 4"

# Kludge lines hidden: the text starts with its first line of text.
e2e_assert_row 7 "Hi Demo,"
e2e_assert_not_shows "FMPT 7"

# Down scrolls by one line, PgDn by eleven.
row8=$(e2e_row 8)
e2e_keys Down
e2e_wait_gone "Hi Demo,"
[ "$(e2e_row 7)" = "$row8" ] || e2e_fail "Down did not scroll by one line"
row18=$(e2e_row 18)
e2e_keys PgDn
e2e_wait_row 7 "$row18"
[ "$(e2e_row 7)" = "$row18" ] || e2e_fail "PgDn did not scroll by eleven lines"

# Ctrl-F4 shows the kludges from the top, in front of the text.
e2e_keys C-F4
e2e_wait_row 7 "FMPT 7"
e2e_assert_row 8 "MSGID: 2:280/1.7 6576c940"
e2e_assert_shows "Hi Demo,"

# The commands menu opens over the text and closes with Esc, the text intact.
e2e_keys F1
e2e_wait_for "Available Commands"
e2e_assert_shows "Help System      CtrlF1"
e2e_assert_shows "Change Area          F5"
e2e_keys Escape
e2e_wait_gone "Available Commands"
e2e_assert_row 7 "FMPT 7"

# A command key pressed inside the menu runs that command: Ctrl-F4 hides the kludges again.
e2e_keys F1
e2e_wait_for "Available Commands"
e2e_keys C-F4
e2e_wait_gone "Available Commands"
e2e_wait_row 7 "Hi Demo,"
e2e_assert_not_shows "MSGID:"

# Back to 3: the pointer follows the message read last, also backwards.
e2e_keys Left
e2e_wait_row 2 "Msg #  : 3 "

# Esc asks; Yes quits.
e2e_keys Escape
e2e_wait_for "Quit KAVEL?"
e2e_keys y
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT, expected 0 (nothing was written)"
e2e_wait_gone "F1-Help"

count=$(find "$netmail" -maxdepth 1 -type f -iname lastread | wc -l)
[ "$count" = 1 ] || e2e_fail "$count last-read files in the netmail area, expected one"
lastread=$(e2e_find_nocase "$netmail" lastread)
[ "$(stat -c %s "$lastread")" = 2 ] || e2e_fail "the last-read file is not one 16-bit word"
word=$(e2e_word_le "$lastread")
[ "$word" = 3 ] || e2e_fail "last-read file holds $word, expected 3"

# Reading the private netmail to the sysop marked it received in its file (bit 0x0004 of the
# attribute word at offset 186); the one never shown, 6, is still unreceived.
attr() { od -An -tu2 -j186 -N2 --endian=little -- "$1" | tr -d ' '; }
(( $(attr "$netmail/3.msg") & 4 )) || e2e_fail "message 3 was not marked received"
(( $(attr "$netmail/6.msg") & 4 )) && e2e_fail "message 6 was marked received without being read"
[ ! -e "$demo/KAVEL.OUT" ] || e2e_fail "KAVEL.OUT written although no echomail was"
echo "read_test: ok"
