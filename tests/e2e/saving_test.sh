#!/usr/bin/env bash
# Each message is saved in its set, named with CHRS, and nothing is dropped: on a small base
# driven through build/kavel in tmux (a UTF-8 terminal), a Cyrillic answer typed in UTF-8 to a
# CP866 message is saved in CP866 with "CHRS: CP866 2"; an answer to a UTF-8 message is saved
# in UTF-8 with "CHRS: UTF-8 4"; a new message holding "€" in a Latin-1 area asks, and each of
# its answers (UTF-8, the nearest characters, back to the editor) is saved as it says.
# Usage: saving_test.sh KAVEL
set -u
. "$(dirname "$0")/e2e_lib.sh"
KAVEL=${1:?usage: saving_test.sh KAVEL}
e2e_init

sys=$E2E_TMP/sys
ru=$sys/ru
utf=$sys/utf
euro=$sys/euro
mkdir -p "$sys/net" "$ru" "$utf" "$euro"
cat >"$sys/KAVEL.CFG" <<CFG
SYSOP  Joe Sysop
SYSTEM Saving Test System
NODE   2:280/1
AREA   1,M,Netmail,,$sys/net
AREA   2,E,RU.SYSOP,RU.SYSOP,$ru
AREA   3,E,UTF8.CHAT,UTF8.CHAT,$utf
AREA   4,E,EURO.CHAT,EURO.CHAT,$euro
CFG
printf 'CP866\r\n' >"$ru/CHARSET"
printf 'LATIN-1\r\n' >"$euro/CHARSET"

# A message as a tosser leaves it: from, to, subject, then the body lines (each ended by CR)
# and the closing NUL; the bytes of every argument as they are.
make_msg() {
  local file=$1 from=$2 subject=$3
  shift 3
  {
    e2e_field "$from" 36
    e2e_field "All" 36
    e2e_field "$subject" 72
    e2e_field "05 Mar 24  09:07:03" 20
    e2e_word 0; e2e_word 0; e2e_word 5; e2e_word 0; e2e_word 280; e2e_word 0
    head -c 8 /dev/zero
    e2e_word 0; e2e_word 0; e2e_word 0
    local l
    for l in "$@"; do printf '%s\r' "$l"; done
    printf '\0'
  } >"$file"
}
cp866() { printf '%s' "$1" | iconv -f UTF-8 -t CP866; }
latin1() { printf '%s' "$1" | iconv -f UTF-8 -t ISO-8859-1; }
make_msg "$ru/1.msg" "Sergey Ivanov" "Privet" $'\001CHRS: CP866 2' "$(cp866 'Привет, все!')" \
  "--- x" " * Origin: Moscow (2:280/5)"
make_msg "$utf/1.msg" "Jurgen" "Hallo" $'\001CHRS: UTF-8 4' "Grüße → 日本" "--- x" \
  " * Origin: Berlin (2:280/5)"
make_msg "$euro/1.msg" "Frederic" "Bonjour" "$(latin1 'Bonjour à tous')" "--- x" \
  " * Origin: Paris (2:280/5)"

type_text() { e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"; }
# The body of a message file: the bytes after its 190-byte header.
body() { tail -c +191 "$1"; }
has_bytes() {  # file, bytes: the body holds them
  body "$1" | LC_ALL=C grep -qaF -- "$2" || e2e_fail "$1 lacks $(printf '%s' "$2" | od -An -c | head -2): $(body "$1" | od -An -c | head -8)"
}
lacks_bytes() {
  ! body "$1" | LC_ALL=C grep -qaF -- "$2" || e2e_fail "$1 holds $(printf '%s' "$2" | od -An -c | head -1)"
}

# Saves the text being edited: Esc, then Save.
save_text() {
  e2e_keys Escape
  e2e_wait_for "Don't Save"
  e2e_keys S
}

# The program runs from a directory of its own, where it would keep a recovery file: no other
# test's leftover is read here, and none of this run is left to another.
mkdir -p "$E2E_TMP/bin"
cp -- "$KAVEL" "$E2E_TMP/bin/kavel"
for data in KAVEL.TLT KAVEL.HLP; do  # the data files it finds beside itself
  [ -f "$(dirname "$KAVEL")/$data" ] && cp -- "$(dirname "$KAVEL")/$data" "$E2E_TMP/bin/"
done
KAVEL=$E2E_TMP/bin/kavel

e2e_start_shell
e2e_type_line "cd $(printf '%q' "$sys")"
e2e_run_kavel "-C$sys/KAVEL.CFG"
e2e_wait_row 25 "F1-Help"

# A Cyrillic answer to the CP866 message, typed in UTF-8: saved in CP866.
e2e_goto_area R "RU.SYSOP" "RU.SYSOP"
e2e_wait_row 1 "Translate: Cp866"
e2e_wait_for "Привет, все!"
e2e_keys F4
e2e_wait_for "How to reply."
e2e_keys P
e2e_wait_for "Subj: Re: Privet"
e2e_keys Enter
e2e_wait_for "How to quote?"
e2e_keys N
e2e_wait_for " > Привет, все!"
type_text "Спасибо, Сергей! Ёлка"
e2e_keys Enter
e2e_wait_for "Row : 2"
save_text
e2e_wait_row 6 "Total: 2"
[ -f "$ru/2.msg" ] || e2e_fail "the answer is not 2.msg: $(ls "$ru")"
has_bytes "$ru/2.msg" $'\001CHRS: CP866 2\r'
has_bytes "$ru/2.msg" "$(cp866 ' > Привет, все!')"$'\r'
has_bytes "$ru/2.msg" "$(cp866 'Спасибо, Сергей! Ёлка')"$'\r'

# An answer to the UTF-8 message: saved in UTF-8.
e2e_goto_area U "UTF8.CHAT" "UTF8.CHAT"
e2e_wait_row 1 "Translate: UTF-8"
e2e_wait_for "Grüße → 日本"
e2e_keys F4
e2e_wait_for "How to reply."
e2e_keys P
e2e_wait_for "Subj: Re: Hallo"
e2e_keys Enter
e2e_wait_for "How to quote?"
e2e_keys N
e2e_wait_for " > Grüße → 日本"
type_text "Danke — Привет 😀"
e2e_keys Enter
e2e_wait_for "Row : 2"
save_text
e2e_wait_row 6 "Total: 2"
[ -f "$utf/2.msg" ] || e2e_fail "the answer is not 2.msg: $(ls "$utf")"
has_bytes "$utf/2.msg" $'\001CHRS: UTF-8 4\r'
has_bytes "$utf/2.msg" $' > Grüße → 日本\r'
has_bytes "$utf/2.msg" $'Danke — Привет 😀\r'

# New messages in the Latin-1 area holding "€" (and "ä", which Latin-1 has).
e2e_goto_area E "EURO.CHAT" "EURO.CHAT"
e2e_wait_row 1 "Translate: Latin-1"
new_euro_message() {  # subject
  e2e_keys F3
  e2e_wait_for "To  :"
  type_text "All"
  e2e_keys Enter
  e2e_wait_for "Subj:"
  type_text "$1"
  e2e_keys Enter
  e2e_wait_for "Row : 1"
  type_text "Preis 5 € für Käse"
  e2e_wait_for "Preis 5 € für Käse"
  save_text
  e2e_wait_for "Line 1 holds \"€\" U+20AC"
  e2e_assert_shows "LATIN-1 cannot hold it."
}

# UTF-8: the message is written in UTF-8.
new_euro_message "In UTF-8"
e2e_keys U
e2e_wait_row 6 "Total: 2"
has_bytes "$euro/2.msg" $'\001CHRS: UTF-8 4\r'
has_bytes "$euro/2.msg" $'Preis 5 € für Käse\r'

# Replace: the nearest characters, and a box that says what changed.
new_euro_message "Replaced"
e2e_keys R
e2e_wait_for "Replaced by the nearest:"
e2e_assert_shows 'line 1: "€" U+20AC -> "EUR"'
e2e_keys Enter
e2e_wait_row 6 "Total: 3"
has_bytes "$euro/3.msg" $'\001CHRS: LATIN-1 2\r'
has_bytes "$euro/3.msg" "$(latin1 'Preis 5 EUR für Käse')"$'\r'

# Edit: back in the editor with the cursor on the "€"; it is taken out and "Euro" typed.
new_euro_message "Edited"
e2e_keys E
e2e_wait_gone "LATIN-1 cannot hold it."
e2e_wait_for "Col : 9"
e2e_keys DC
type_text "Euro"
e2e_wait_for "Preis 5 Euro für Käse"
save_text
e2e_wait_row 6 "Total: 4"
has_bytes "$euro/4.msg" $'\001CHRS: LATIN-1 2\r'
has_bytes "$euro/4.msg" "$(latin1 'Preis 5 Euro für Käse')"$'\r'
for f in "$euro/3.msg" "$euro/4.msg"; do lacks_bytes "$f" "€"; done

e2e_keys Escape
e2e_wait_for "Quit KAVEL?"
e2e_keys y
e2e_wait_exit
# Every text typed was stored, so no recovery file is left behind.
[ ! -e "$E2E_TMP/bin/KAVEL.REC" ] || e2e_fail "a recovery file was left: $(cat "$E2E_TMP/bin/KAVEL.REC")"
echo "saving_test: ok"
