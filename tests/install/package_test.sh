#!/usr/bin/env bash
# cpack -G DEB into a scratch directory: the package holds every program the build made in
# /usr/bin (stripped), KAVEL.HLP and KAVEL.TLT in /usr/share/kavel and the manual page in
# /usr/share/man/man1, and declares the shared libraries it needs; unpacked into a scratch
# root, its kavel runs and shows its help.
# Usage: package_test.sh BUILD_DIR PROGRAM...
set -u
build=${1:?usage: package_test.sh BUILD_DIR PROGRAM...}
shift
fail() { echo "package_test: FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh installs it)"
done
[ "$#" -gt 0 ] || fail "no programs named"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kavel-package.XXXXXX") || fail "mktemp failed"
trap 'rm -rf -- "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$scratch"/out/kavel_*.deb)
[ -f "${debs[0]}" ] && [ "${#debs[@]}" = 1 ] || fail "cpack made no single kavel_*.deb: $(ls "$scratch/out")"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '{print $NF}' >"$scratch/list" || fail "dpkg-deb -c failed"
expect=()
for program in "$@"; do expect+=("./usr/bin/$program"); done
for data in KAVEL.HLP KAVEL.TLT; do
  [ -e "$build/$data" ] && expect+=("./usr/share/kavel/$data")
done
expect+=(./usr/share/man/man1/kavel.1)
for path in "${expect[@]}"; do
  grep -qxF -- "$path" "$scratch/list" || fail "the package lacks $path"
done
# Nothing outside /usr/bin and /usr/share.
outside=$(grep -v -e '^\./$' -e '^\./usr/$' -e '^\./usr/bin/' -e '^\./usr/share/' "$scratch/list")
[ -z "$outside" ] || fail "files outside /usr/bin and /usr/share: $outside"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libncursesw6; do
  case ", $depends" in *", $lib "*|*", $lib,"*|*", $lib") ;; *) fail "Depends lacks $lib: $depends" ;; esac
done

dpkg-deb -x "$deb" "$scratch/root" || fail "dpkg-deb -x failed"
for program in "$@"; do
  if readelf -S "$scratch/root/usr/bin/$program" | grep -q '\.symtab\|\.debug_'; then
    fail "/usr/bin/$program is not stripped"
  fi
done
"$scratch/root/usr/bin/kavel" --version | grep -qx 'KAVEL 3.00' || fail "the packaged kavel does not run"
# The packaged kavel finds its help file in ../share/kavel/: the help test, run on it.
if [ -e "$build/KAVEL.HLP" ] && command -v tmux >/dev/null; then
  bash "$(dirname "$0")/../e2e/help_test.sh" "$scratch/root/usr/bin/kavel" "$scratch/root/usr/bin/kavel-demo" ||
    fail "the packaged kavel does not show its help"
fi
echo "package_test: ok"
