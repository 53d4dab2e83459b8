#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
pkgs=(build-essential cmake pkg-config
      qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-odbc libqt6opengl6-dev
      libsqlite3-dev libssl-dev libsodium-dev unixodbc unixodbc-dev libsqliteodbc
      fonts-liberation poppler-utils xvfb xauth ccache qpdf
      libharfbuzz-dev libdeflate-dev
      libxlsxwriter-dev libminizip-dev unzip
      libcups2-dev cups printer-driver-cups-pdf
      clang libclang-rt-14-dev valgrind)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
