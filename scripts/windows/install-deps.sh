#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under Wine need:
# MinGW-w64 (i686, POSIX threads), Wine with its 32-bit part, the tools that
# build Qt and the other dependencies, and a deb-src entry for apt-get source.
# Safe to run again: nothing is done when everything is there.
set -euo pipefail
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# The Linux build's packages too: the Windows build uses its moc, rcc and uic,
# and the tests compare with its PDF.
bash "$(dirname "$0")/../install-deps.sh"

pkgs=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-tools
      g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
      ninja-build dpkg-dev tcl autoconf automake libtool wine wine32 wine64 xvfb xauth imagemagick x11-apps xdotool
      zlib1g-dev libsodium-dev poppler-utils file)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_update=1
fi
# Source packages of the same release as the machine's binary packages.
src_list=/etc/apt/sources.list.d/r08-deb-src.sources
if [ ! -f "$src_list" ]; then
  for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
    [ -f "$f" ] || continue
    if [ "${f##*.}" = sources ]; then
      sed -n '/^Types:.*deb/,/^$/p' "$f" | sed 's/^Types:.*/Types: deb-src/' | $SUDO tee "$src_list" >/dev/null
    else
      grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/r08-deb-src.list >/dev/null
      $SUDO touch "$src_list"
    fi
    break
  done
  need_update=1
fi
if [ $need_update = 1 ] || [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
