#!/usr/bin/env bash
# Puts beside the module and the programs in OUT what they need to run on a
# Windows machine without Qt: deploy.sh PREFIX OUT
# Qt's DLLs and plugins (the plugins in plugins/, where the module looks for
# them from its own folder), SQLite and the compiler's runtime, stripped.
#   deploy.sh PREFIX OUT [ARCH: i686 (default) or x86_64]
set -euo pipefail
prefix="$1"; out="$2"; arch="${3:-i686}"
host=$arch-w64-mingw32
gcc_dir=$(dirname "$($host-g++-posix -print-libgcc-file-name)")

copy() { # file dest-folder
  mkdir -p "$2"
  cp -f "$1" "$2/"
  $host-strip --strip-unneeded "$2/$(basename "$1")" 2>/dev/null || true
}

for m in Core Gui Widgets Sql PrintSupport; do
  copy "$prefix/bin/Qt6$m.dll" "$out"
done
copy "$prefix/bin/sqlite3.dll" "$out"
copy "$gcc_dir/libstdc++-6.dll" "$out"
for f in "$gcc_dir"/libgcc_s_*.dll; do copy "$f" "$out"; done
copy "/usr/$host/lib/libwinpthread-1.dll" "$out"

for p in platforms/qwindows platforms/qoffscreen platforms/qminimal sqldrivers/qsqlite sqldrivers/qsqlodbc \
         styles/qwindowsvistastyle imageformats/qico imageformats/qjpeg imageformats/qgif; do
  if [ -f "$prefix/plugins/$p.dll" ]; then copy "$prefix/plugins/$p.dll" "$out/plugins/$(dirname "$p")"; fi
done
# The programs beside the DLL are Qt programs too: their plugins are here.
printf '[Paths]\nPrefix=.\nPlugins=plugins\n' >"$out/qt.conf"
