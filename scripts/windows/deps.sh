#!/usr/bin/env bash
# Builds the module's dependencies for 32-bit Windows into one prefix:
#   deps.sh PREFIX SRC TOOLCHAIN [ARCH: i686 (default) or x86_64]
# Sources are Debian's own source packages of this release (apt-get source),
# so the Windows module links the same versions as the Linux one. Each step
# leaves a stamp in PREFIX and is skipped when its stamp is there.
set -euo pipefail
# Raise when a change here must rebuild what a cache already holds.
recipe=1
prefix="$1"; src="$2"; toolchain="$3"; arch="${4:-i686}"
jobs="$(nproc)"
host=$arch-w64-mingw32
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
mkdir -p "$prefix" "$src"

stamp() { [ -f "$prefix/.built-$1" ]; }
done_() { touch "$prefix/.built-$1"; }
log() { echo "windows deps: $*"; }

# apt-get source into SRC; prints the unpacked folder.
fetch() {
  local pkg="$1"
  local dir
  dir=$(find "$src" -maxdepth 1 -type d -name "$2" | head -n 1)
  if [ -z "$dir" ]; then
    # The newest version first; a mirror may lack it (a security update), so
    # then each other version the source lists know, newest first.
    local v fetched=0
    for v in "" $(apt-cache showsrc "$pkg" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -rV | uniq); do
      if (cd "$src" && apt-get source -qq "$pkg${v:+=$v}" >/dev/null 2>&1); then fetched=1; break; fi
    done
    [ $fetched = 1 ] || { echo "apt-get source $pkg failed" >&2; exit 1; }
    dir=$(find "$src" -maxdepth 1 -type d -name "$2" | head -n 1)
  fi
  echo "$dir"
}

# C sources compiled by hand into $prefix/lib/libNAME.a, where a library's
# own build does not fit a cross build: archive NAME "FLAGS" SOURCE...
archive() {
  local name="$1" flags="$2" out="$src/build-$1" i=0 f
  shift 2
  mkdir -p "$out" "$prefix/lib"
  rm -f "$out"/*.o
  for f in "$@"; do
    # shellcheck disable=SC2086
    $CC -O2 $flags -c "$f" -o "$out/$i.o"
    i=$((i + 1))
  done
  rm -f "$prefix/lib/lib$name.a"
  $AR rcs "$prefix/lib/lib$name.a" "$out"/*.o
}

# A pkg-config file for such a library: pc NAME VERSION "LIBS" "CFLAGS"
pc() {
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'prefix=%s\nName: %s\nDescription: %s\nVersion: %s\nLibs: -L${prefix}/lib %s\nCflags: %s\n' \
    "$prefix" "$1" "$1" "$2" "$3" "$4" >"$prefix/lib/pkgconfig/$1.pc"
}

cmake_dep() { # name srcdir [cmake args...]
  local name="$1" dir="$2"; shift 2
  cmake -S "$dir" -B "$src/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$src/$name.log" 2>&1
  cmake --build "$src/build-$name" --parallel "$jobs" >>"$src/$name.log" 2>&1
  cmake --install "$src/build-$name" >>"$src/$name.log" 2>&1
}

# SQLite: one sqlite3.dll shared by Qt's QSQLITE driver and the module, which
# registers its functions on the driver's connections (two copies of SQLite in
# one process would each have their own locks and allocator).
if ! stamp sqlite; then
  log "SQLite"
  d=$(fetch sqlite3 'sqlite3-*')
  if [ ! -f "$d/sqlite3.c" ]; then
    # Made with the build machine's own compiler: the amalgamation is generated text.
    (cd "$d" && CC=gcc ./configure --disable-tcl >/dev/null 2>&1 && make CC=gcc sqlite3.c >/dev/null 2>&1)
  fi
  mkdir -p "$prefix/include" "$prefix/lib" "$prefix/bin"
  # The options Debian builds its libsqlite3 with that the module can meet.
  $CC -O2 -shared -o "$prefix/bin/sqlite3.dll" "$d/sqlite3.c" \
    -DSQLITE_API='__declspec(dllexport)' -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
    -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5 \
    -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_JSON1 -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB \
    -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_MATH_FUNCTIONS \
    -DSQLITE_ENABLE_DESERIALIZE -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_ENABLE_STAT4 \
    -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a" >"$src/sqlite.log" 2>&1
  cp "$d/sqlite3.h" "$d/sqlite3ext.h" "$prefix/include/"
  done_ sqlite
fi

# zlib (libxlsxwriter and minizip need it).
if ! stamp zlib; then
  log "zlib and minizip"
  d=$(fetch zlib 'zlib-*')
  # By hand: Debian's zlib source lacks the Windows resource its CMake build wants.
  mkdir -p "$prefix/include/minizip"
  [ -f "$d/zconf.h" ] || cp "$d/zconf.h.included" "$d/zconf.h"
  archive z "-I$d" "$d"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
  cp "$d/zlib.h" "$d/zconf.h" "$prefix/include/"
  # minizip from zlib's contrib folder, as Debian's libminizip is.
  m="$d/contrib/minizip"
  archive minizip "-I$prefix/include" "$m"/{ioapi,zip,unzip,iowin32}.c
  cp "$m"/{ioapi,zip,unzip,iowin32}.h "$prefix/include/minizip/"
  pc minizip 1.2.13 "-lminizip -lz" "-I\${prefix}/include -I\${prefix}/include/minizip"
  done_ zlib
fi

if ! stamp libdeflate; then
  log "libdeflate"
  d=$(fetch libdeflate 'libdeflate-*')
  # This version builds with a plain Makefile: its library sources by hand.
  archive deflate "-I$d" "$d"/lib/*.c "$d"/lib/x86/*.c
  cp "$d/libdeflate.h" "$prefix/include/"
  pc libdeflate 1.14 "-ldeflate" "-I\${prefix}/include"
  done_ libdeflate
fi

if ! stamp harfbuzz; then
  log "HarfBuzz with its subsetter"
  d=$(fetch harfbuzz 'harfbuzz-*')
  # One archive from the subsetter's amalgamation, which holds HarfBuzz's core
  # too: the CMake build's two static archives define the core twice.
  mkdir -p "$src/build-harfbuzz" "$prefix/include/harfbuzz"
  $CXX -O2 -std=c++17 -fno-exceptions -fno-rtti -c "$d/src/harfbuzz-subset.cc" -I"$d/src" \
    -o "$src/build-harfbuzz/harfbuzz-subset.o" >"$src/harfbuzz.log" 2>&1
  rm -f "$prefix/lib/libharfbuzz-subset.a"
  $AR rcs "$prefix/lib/libharfbuzz-subset.a" "$src/build-harfbuzz/harfbuzz-subset.o"
  cp "$d"/src/hb.h "$d"/src/hb-*.h "$prefix/include/harfbuzz/"
  pc harfbuzz-subset 6.0.0 "-lharfbuzz-subset" "-I\${prefix}/include/harfbuzz"
  done_ harfbuzz
fi

if ! stamp xlsxwriter; then
  log "libxlsxwriter"
  d=$(fetch libxlsxwriter 'libxlsxwriter-*')
  # With the minizip above, as Debian builds it: one minizip in the module.
  cmake_dep xlsxwriter "$d" -DBUILD_SHARED_LIBS=OFF -DUSE_SYSTEM_MINIZIP=ON \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DMINIZIP_INCLUDE_DIRS="$prefix/include/minizip" -DMINIZIP_LIBRARIES="$prefix/lib/libminizip.a"
  done_ xlsxwriter
fi

if ! stamp libsodium; then
  log "libsodium"
  d=$(fetch libsodium 'libsodium-*')
  mkdir -p "$src/build-libsodium"
  # Debian's source carries no generated configure script.
  [ -x "$d/configure" ] || (cd "$d" && autoreconf -fi >"$src/libsodium.log" 2>&1)
  (cd "$src/build-libsodium" && "$d/configure" --host=$host --prefix="$prefix" --disable-shared --enable-static \
     >>"$src/libsodium.log" 2>&1 && make -j"$jobs" >>"$src/libsodium.log" 2>&1 && make install >>"$src/libsodium.log" 2>&1)
  done_ libsodium
fi

# Qt 6 from Debian's qtbase source, for win32-g++ (i686), with the host's own
# moc/rcc/uic from the Linux packages.
if ! stamp qt; then
  log "Qt (about 20 minutes on two cores)"
  d=$(fetch qt6-base 'qt6-base-*')
  mkdir -p "$src/build-qt"
  (cd "$src/build-qt" && "$d/configure" -prefix "$prefix" -xplatform win32-g++ -qt-host-path /usr -release -shared \
      -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -no-feature-vulkan -no-feature-tabletevent \
      -no-feature-direct2d1_1 -no-feature-testlib -sql-sqlite -system-sqlite -sql-odbc \
      -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -no-feature-zstd -no-openssl -no-pch \
      -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DCMAKE_PREFIX_PATH="$prefix" -DSQLite3_INCLUDE_DIR="$prefix/include" \
      -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" >"$src/qt.log" 2>&1 \
    && cmake --build . --parallel "$jobs" >>"$src/qt.log" 2>&1 \
    && cmake --install . >>"$src/qt.log" 2>&1) || {
      echo "Qt build failed; the first error of $src/qt.log:" >&2
      grep -m1 -n -E 'error|Error' "$src/qt.log" >&2 || tail -n 20 "$src/qt.log" >&2
      exit 1; }
  done_ qt
fi
log "all built in $prefix"
