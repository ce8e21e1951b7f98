#!/usr/bin/env bash
# On the demo system: the Latin-1 echo area switches to LATIN-1 on entry and shows its accents;
# Ctrl-F2 picks another translation and back; RU.SYSOP shows CP866 and its KOI8-R answer asks
# to switch. Then a copy of kavel with a KAVEL.TLT built for an 866 screen, under
# KAVEL_SCREEN_CP=866, shows the CP866 message in Cyrillic with every frame intact.
# Usage: translate_test.sh KAVEL KAVEL_DEMO KAVEL_TLT
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: translate_test.sh KAVEL KAVEL_DEMO KAVEL_TLT}
DEMO_TOOL=${2:?usage: translate_test.sh KAVEL KAVEL_DEMO KAVEL_TLT}
TLT_TOOL=${3:?usage: translate_test.sh KAVEL KAVEL_DEMO KAVEL_TLT}
e2e_init
TLT_TOOL=$(realpath -- "$TLT_TOOL")

# ---- A 437 screen with the KAVEL.TLT the build put beside kavel ----
[ -f "$(dirname "$KAVEL")/KAVEL.TLT" ] || e2e_fail "no KAVEL.TLT beside $KAVEL"
e2e_start_on_demo "$DEMO_TOOL"
e2e_run_kavel "-C$demo/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_wait_row 2 "Msg #  : 1 "
e2e_assert_row 1 "Translate: Cp437"

# EURO.CHAT: its CHARSET file says LATIN-1.
e2e_keys F5
e2e_wait_for "Change Area"
e2e_keys E
e2e_wait_for "►7    ECHO   EURO.CHAT"
e2e_keys Enter
e2e_wait_gone "Change Area"
e2e_wait_row 1 "7 EURO.CHAT"
e2e_wait_row 1 "Translate: Latin-1"
e2e_wait_row 2 "Msg #  : 1 "
e2e_assert_row 3 "Frédéric Lefèvre"
e2e_assert_shows "Cette zone est écrite en ISO 8859-1"
e2e_assert_shows "les « guillemets »."

# Ctrl-F2: the menu of all translations; CP437 shows the same bytes as other letters.
e2e_keys C-F2
e2e_wait_for "Translations"
e2e_assert_shows "LATIN-1    ISO 8859-1 (Latin-1)"
e2e_assert_shows "KOI8-R     Cyrillic (KOI8-R)"
e2e_keys Home Enter
e2e_wait_gone "Translations"
e2e_wait_row 1 "Translate: Cp437"
e2e_wait_for "Cette zone est Θcrite en ISO 8859-1"
e2e_assert_row 3 "FrΘdΘric LefΦvre"
# ... and back: CP437, IBMPC, PC-8, LATIN-1.
e2e_keys C-F2
e2e_wait_for "Translations"
e2e_keys Down Down Down Enter
e2e_wait_gone "Translations"
e2e_wait_row 1 "Translate: Latin-1"
e2e_wait_for "Cette zone est écrite en ISO 8859-1"

# The answer, without a CHRS line: the area's set goes on.
e2e_keys Right
e2e_wait_row 2 "Msg #  : 2 "
e2e_assert_shows "Grüße aus München, schöne Straßen"
e2e_assert_shows "1½ Liter Kaffee am Tag, bei 21°C"

# RU.SYSOP: its CHARSET file says CP866, and its Cyrillic shows on this screen as it is.
e2e_keys F5
e2e_wait_for "Change Area"
e2e_keys R
e2e_wait_for "►8    ECHO   RU.SYSOP"
e2e_keys Enter
e2e_wait_gone "Change Area"
e2e_wait_row 1 "Translate: Cp866"
e2e_wait_row 2 "Msg #  : 1 "
e2e_assert_row 5 "Привет из Москвы"
e2e_assert_shows "Эта эхоконференция пишется в кодировке CP866"
e2e_assert_shows "  ║ 2:5020/777 ║ Москва ║"
e2e_assert_not_shows "This message uses"
# Its answer names KOI8-R in a CHRS line: the question, and its first button switches.
e2e_keys Right
e2e_wait_for "This message uses  :KOI8-R"
e2e_assert_shows "And you are using :CP866"
e2e_keys Enter
e2e_wait_gone "This message uses"
e2e_wait_row 1 "Translate: Koi8-r"
e2e_wait_row 2 "Msg #  : 2 "
e2e_assert_row 5 "Ответ из Питера"
e2e_assert_shows "Здравствуй, Сергей!"

e2e_keys Escape
e2e_wait_for "Quit KAVEL?"
e2e_keys y
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT, expected 0"
e2e_tmux kill-server >/dev/null 2>&1

# ---- An 866 screen: kavel with a KAVEL.TLT for it ----
ru=$E2E_TMP/ru
mkdir -p "$ru"
cp -- "$KAVEL" "$ru/kavel"
"$TLT_TOOL" --screen 866 -o "$ru/KAVEL.TLT" >/dev/null || e2e_fail "kavel-tlt --screen 866 failed"
KAVEL=$ru/kavel
e2e_start_shell
e2e_type_line "cd $(printf '%q' "$demo"); export KAVEL_SCREEN_CP=866"
e2e_run_kavel "-C$demo/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"
e2e_assert_row 1 "Translate: Cp866"
e2e_assert_row 25 "│ F1-Help"
e2e_keys F5
e2e_wait_for "Change Area"
e2e_assert_shows "┌"   # the area list's frame
e2e_keys R
e2e_wait_for "►8    ECHO   RU.SYSOP"
e2e_keys Enter
e2e_wait_gone "Change Area"
# Back on the KOI8-R answer read last time: it asks again; Esc stays with CP866.
e2e_wait_for "This message uses  :KOI8-R"
e2e_keys Escape
e2e_wait_gone "This message uses"
e2e_wait_row 2 "Msg #  : 2 "
e2e_keys Left
e2e_wait_row 1 "8 RU.SYSOP"
e2e_wait_row 2 "Msg #  : 1 "
e2e_assert_row 3 "Sergey Ivanov"
e2e_assert_row 5 "Привет из Москвы"
e2e_assert_shows "Привет, все!"
e2e_assert_shows "Эта эхоконференция пишется в кодировке CP866"
e2e_assert_shows "  ╔════════════╦════════╗"
e2e_assert_shows "  ║ 2:5020/777 ║ Москва ║"
e2e_assert_shows "  ╚════════════╩════════╝"
e2e_assert_not_shows "This message uses"   # CP866 is the translation in use
e2e_assert_row 1 "Translate: Cp866"
e2e_assert_row 25 "│ F1-Help"

e2e_keys Escape
e2e_wait_for "Quit KAVEL?"
e2e_keys y
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT, expected 0"
echo "translate_test: ok"
