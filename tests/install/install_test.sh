#!/usr/bin/env bash
# cmake --install into a temporary prefix: bin/ holds kavel and every program the build made,
# share/man/man1/ the manual page (well formed, and found by man under that prefix),
# share/kavel/ every data file the build made beside kavel; the installed kavel runs and shows
# its help.
# Usage: install_test.sh BUILD_DIR MANPAGE PROGRAM...
set -u
build=${1:?usage: install_test.sh BUILD_DIR MANPAGE PROGRAM...}
page=${2:?usage: install_test.sh BUILD_DIR MANPAGE PROGRAM...}
shift 2
fail() { echo "install_test: FAIL: $*" >&2; exit 1; }

prefix=$(mktemp -d "${TMPDIR:-/tmp}/kavel-install.XXXXXX") || fail "mktemp failed"
trap 'rm -rf -- "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; fail "cmake --install failed"; }
rm -f "$prefix.log"

[ "$#" -gt 0 ] || fail "no programs named"
for program in "$@"; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done
[ -x "$prefix/bin/kavel" ] || fail "bin/kavel is missing"
"$prefix/bin/kavel" --version | grep -qx 'KAVEL 3.00' || fail "the installed kavel does not run"

cmp -s "$page" "$prefix/share/man/man1/kavel.1" || fail "share/man/man1/kavel.1 is missing or differs"
if command -v man >/dev/null; then
  found=$(MANPATH="$prefix/share/man" man -w kavel 2>/dev/null)
  [ "$found" = "$prefix/share/man/man1/kavel.1" ] || fail "man -w kavel finds [$found]"
fi
if command -v groff >/dev/null; then
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "the manual page has faults: $warnings"
fi

for data in KAVEL.HLP KAVEL.TLT; do
  if [ -e "$build/$data" ]; then
    cmp -s "$build/$data" "$prefix/share/kavel/$data" || fail "share/kavel/$data is missing or differs"
  elif [ -e "$prefix/share/kavel/$data" ]; then
    fail "share/kavel/$data installed, but the build has none"
  fi
done
# The installed kavel finds its help file in ../share/kavel/: the help test, run on it.
if [ -e "$build/KAVEL.HLP" ] && command -v tmux >/dev/null; then
  bash "$(dirname "$0")/../e2e/help_test.sh" "$prefix/bin/kavel" "$prefix/bin/kavel-demo" ||
    fail "the installed kavel does not show its help"
fi
echo "install_test: ok"
