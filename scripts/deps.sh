#!/usr/bin/env bash
# Installs the Debian packages that building and testing KAVEL needs, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev tmux clang libclang-rt-14-dev ncurses-term crashmail binkd dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
