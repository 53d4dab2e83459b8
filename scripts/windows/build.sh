#!/usr/bin/env bash
# Cross-builds the module for the ERP's platform, 32-bit Windows, into
# build-windows/ (or $R08_WINDOWS_BUILD_DIR): R81665_SE16149.dll, erp-host.exe,
# sql-console.exe and make-demo-db.exe side by side with the Qt DLLs, Qt's
# plugins and the compiler's runtime, ready to run under Windows or Wine.
#
# R08_WINDOWS_ARCH=x86_64 builds the 64-bit twin of the same source into
# build-windows-x64/: not for the ERP (a 32-bit host cannot load it), but the
# proof under Wine on a machine whose kernel runs no 32-bit programs.
#
# The dependencies (Qt 6 from Debian's qtbase source, SQLite, zlib, minizip,
# libdeflate, HarfBuzz, libxlsxwriter, libsodium) are built once into a cache
# outside the checkout, $R08_WINDOWS_CACHE (default ~/.cache/r08-windows),
# in a folder named after their versions; a later build reuses it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
arch="${R08_WINDOWS_ARCH:-i686}"
case "$arch" in
  i686) default_out="$root/build-windows" ;;
  x86_64) default_out="$root/build-windows-x64" ;;
  *) echo "windows: R08_WINDOWS_ARCH is i686 or x86_64, not $arch" >&2; exit 1 ;;
esac
out="${R08_WINDOWS_BUILD_DIR:-$default_out}"
start=$SECONDS

bash "$root/scripts/windows/install-deps.sh"

# The cache key: the versions of the sources and of the compiler, and the
# recipe's revision (raise it in deps.sh when a change there must rebuild).
versions=$(dpkg-query -W -f='${Package} ${Version}\n' qt6-base-dev libsqlite3-dev zlib1g-dev libdeflate-dev \
             libharfbuzz-dev libxlsxwriter-dev libsodium-dev "g++-mingw-w64-${arch//_/-}-posix" 2>/dev/null)
recipe=$(sed -n 's/^recipe=//p' "$root/scripts/windows/deps.sh")
key=$(printf '%s\nrecipe %s\n' "$versions" "$recipe" | sha256sum | cut -c1-16)
cache="${R08_WINDOWS_CACHE:-$HOME/.cache/r08-windows}/$key"
[ "$arch" = i686 ] || cache="$cache-$arch"
prefix="$cache/prefix"
mkdir -p "$cache"
# Qt records the toolchain file's path: keep a copy at a fixed place in the cache.
sed "s/^set(R08_WINDOWS_ARCH .*)/set(R08_WINDOWS_ARCH $arch)/" "$root/cmake/windows/mingw.cmake" >"$cache/toolchain.new"
cmp -s "$cache/toolchain.new" "$cache/toolchain.cmake" || mv "$cache/toolchain.new" "$cache/toolchain.cmake"
rm -f "$cache/toolchain.new"
if [ ! -f "$prefix/.built-qt" ]; then
  echo "windows: building the dependencies into $cache (once)"
  bash "$root/scripts/windows/deps.sh" "$prefix" "$cache/src" "$cache/toolchain.cmake" "$arch"
  echo "windows: dependencies built in $((SECONDS - start)) s"
else
  echo "windows: dependencies from the cache $cache"
fi

echo "windows: building the module into $out"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_PATH=""
mkdir -p "$out"
log="$out/build.log"
if ! { cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DCMAKE_TOOLCHAIN_FILE="$cache/toolchain.cmake" \
         -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
         -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$log" 2>&1 \
       && cmake --build "$out" --parallel "$(nproc)" >>"$log" 2>&1; }; then
  echo "windows: the build failed; its log ($log) ends with:" >&2
  grep -n -m5 -E 'error|Error' "$log" >&2 || true
  tail -n 30 "$log" >&2
  exit 1
fi
bash "$root/scripts/windows/deploy.sh" "$prefix" "$out" "$arch"
echo "windows: built in $((SECONDS - start)) s: $out/R81665_SE16149.dll"
