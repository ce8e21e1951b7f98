#!/usr/bin/env bash
# On the demo system, in one run on the default set-up (no KAVEL_SCREEN_CP, the KAVEL.TLT the
# build made): CP437 box drawing, LATIN-1 accents, CP866 and KOI8-R Cyrillic and UTF-8 text
# with CJK, Korean and emoji show exactly as their writers typed them, lines of wide characters
# wrap by columns, and the bars and the bottom row stay in their columns.
# Usage: charsets_test.sh KAVEL KAVEL_DEMO
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: charsets_test.sh KAVEL KAVEL_DEMO}
DEMO_TOOL=${2:?usage: charsets_test.sh KAVEL KAVEL_DEMO}
e2e_init

readonly BOTTOM=" Node: 2:280/5555 Kavel Demo BBS                     PointNet: 20555  │ F1-Help"

# Each line is a whole row of the pane (its trailing blanks aside).
expect_lines() {
  local line
  for line in "$@"; do
    e2e_capture | sed 's/ *$//' | grep -qxF -- "$line" || e2e_fail "no row reads exactly \"$line\""
  done
}

# The rows that must not move: the counters on row 6 and the bottom row.
expect_frame() {
  local row
  row=$(e2e_row 6)
  case "$row" in
    " Normal Read Mode              High: "*) ;;
    *) e2e_fail "row 6 moved: [$row]" ;;
  esac
  [ "${row:43:6}" = "Total:" ] && [ "${row:69:5}" = "Mark:" ] || e2e_fail "row 6 moved: [$row]"
  [ "$(e2e_row 25)" = "$BOTTOM" ] || e2e_fail "row 25 moved: [$(e2e_row 25)]"
}

e2e_start_on_demo "$DEMO_TOOL"
# UTF8.CHAT 3: the header of 2, a line of 50 wide characters (100 columns: 38 of them fit the
# 77 columns of a line) and one of 70 letters and 5 wide characters.
wide50=$(printf '漢%.0s' $(seq 50))
wide38=$(printf '漢%.0s' $(seq 38))
wide12=$(printf '漢%.0s' $(seq 12))
x70=$(printf 'x%.0s' $(seq 70))
{
  head -c 190 "$demo/mail/echo/utf8.chat/2.msg"
  printf '\001CHRS: UTF-8 4\r%s\r%s字字字字字\rend\r\000' "$wide50" "$x70"
} >"$demo/mail/echo/utf8.chat/3.msg"
e2e_run_kavel "-C$demo/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"

# CP437: FIDOTEST 5.
e2e_goto_area F "►4    ECHO   FIDOTEST" "4 FIDOTEST"
for _ in 1 2 3 4 5; do
  case "$(e2e_row 2)" in *"Msg #  : 5 "*) break ;; esac
  e2e_keys Right
  sleep 0.3
done
e2e_wait_row 2 "Msg #  : 5 "
e2e_assert_row 1 "Translate: Cp437"
expect_lines "  Grüße aus Köln, schöne Grüße an alle Mädchen und Jungen!" \
  "  Ärger, Öl, Übung - and the pound sign £ and the yen ¥." \
  "  ╔══════════╦═══════╗" "  ║ Node     ║ Baud  ║" "  ╠══════════╬═══════╣" \
  "  ║ 2:280/77 ║ 33600 ║" "  ╚══════════╩═══════╝" \
  "  ░▒▓█ shades, √ check, ± plus-minus, µs micro"
expect_frame

# LATIN-1: EURO.CHAT 1.
e2e_goto_area E "►7    ECHO   EURO.CHAT" "7 EURO.CHAT"
e2e_wait_row 1 "Translate: Latin-1"
e2e_wait_row 3 "Frédéric"
[ "$(e2e_row 3 | sed 's/ *$//')" = " From   : Frédéric Lefèvre" ] || e2e_fail "row 3: [$(e2e_row 3)]"
expect_lines "Bonjour à tous !" "bien : é è ê à ç ô ù, et même les « guillemets »."
expect_frame

# CP866: RU.SYSOP 1, then its KOI8-R answer, which asks to switch.
e2e_goto_area R "►8    ECHO   RU.SYSOP" "8 RU.SYSOP"
e2e_wait_row 1 "Translate: Cp866"
e2e_wait_row 3 "Sergey Ivanov"
e2e_wait_gone "Switching to translation"
case "$(e2e_row 5)" in
  " Subject: Привет из Москвы                                  Flags:"*) ;;
  *) e2e_fail "row 5: [$(e2e_row 5)]" ;;
esac
expect_lines "Привет, все!" "Эта эхоконференция пишется в кодировке CP866, как принято в русском" \
  "  ╔════════════╦════════╗" "  ║ 2:5020/777 ║ Москва ║" "  ╚════════════╩════════╝"
expect_frame
e2e_keys Right
e2e_wait_for "This message uses  :KOI8-R"
e2e_keys Enter
e2e_wait_gone "This message uses"
e2e_wait_row 3 "Olga Petrova"
e2e_assert_row 1 "Translate: Koi8-r"
expect_lines "Здравствуй, Сергей!" "А мой редактор пишет в KOI8-R, как принято в Unix. Строка CHRS"
expect_frame

# UTF-8: UTF8.CHAT 1 names its set, 2 names none and is found to be UTF-8.
e2e_goto_area U "►9    ECHO   UTF8.CHAT" "9 UTF8.CHAT"
e2e_wait_row 3 "Jürgen Weiß"
e2e_assert_row 1 "Translate: UTF-8"
[ "$(e2e_row 3 | sed 's/ *$//')" = " From   : Jürgen Weiß" ] || e2e_fail "row 3: [$(e2e_row 3)]"
expect_lines "Deutsch: Grüße aus München, schöne Straßen, Bäcker und Käse." \
  "Русский: Привет из Москвы, съешь ещё булок." "中文: 你好，世界。日本語: こんにちは。" \
  "한국어: 안녕하세요." "Ein Emoji: ☕ und 😀, jedes zwei Spalten breit." \
  "  ┌──────────┬────────┐" "  │ 2:240/33 │ München│" "  └──────────┴────────┘"
expect_frame
e2e_keys Right
e2e_wait_row 3 "Sergey Ivanov"
e2e_assert_row 1 "Translate: UTF-8"
[ "$(e2e_row 4 | sed 's/ *$//')" = " To     : Jürgen Weiß" ] || e2e_fail "row 4: [$(e2e_row 4)]"
expect_lines "Привет, Jürgen!" "но текст — правильный UTF-8, и"
expect_frame

# Wide characters wrap by columns, the arrow of the wrap in column 80, and the bars stay put.
e2e_keys Right
e2e_wait_row 2 "Msg #  : 3 "
e2e_assert_row 1 "Translate: UTF-8"
expect_lines "$wide38   ↓" "$wide12" "${x70}字字字   ↓" "字字" "end"
row1=$(e2e_row 1)
[ "${row1:58:16}" = "Translate: UTF-8" ] || e2e_fail "row 1 moved: [$row1]"
expect_frame

e2e_keys Escape
e2e_wait_for "Quit KAVEL?"
e2e_keys y
e2e_wait_exit
[ "$E2E_EXIT" = 0 ] || e2e_fail "exit code $E2E_EXIT, expected 0"
echo "charsets_test: ok"
