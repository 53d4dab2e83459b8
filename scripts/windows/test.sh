#!/usr/bin/env bash
# Proves the Windows build under Wine against the Linux build on this machine:
# the same PDF text and page count for the same requests, the same errors and
# exit codes, the DLL's exports, the form and its preview on a virtual screen,
# a non-ASCII password, and the module loaded and unloaded twice in one host.
# Ends with "N passed, M failed". Builds what is missing first.
#
# What runs under Wine is the ERP's 32-bit build where this machine runs
# 32-bit programs; on a kernel that runs none (Wine's 32-bit loader fails with
# "Exec format error"), the 64-bit twin of the same source (build-windows-x64)
# runs instead, and the 32-bit DLL is checked as a file. The first lines say
# which. R08_WINDOWS_ARCH=i686|x86_64 chooses by hand.
#   R08_WINDOWS_SHOTS=DIR   where the screenshots go (default: the build's shots/)
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
lin="${R08_BUILD_DIR:-$root/build}"
dll32="$root/build-windows"
work=$(mktemp -d)
passed=0; failed=0
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ok() { echo "ok   - $1"; passed=$((passed + 1)); }
nok() { echo "FAIL - $1"; [ -n "${2:-}" ] && echo "$2" | sed 's/^/       /'; failed=$((failed + 1)); }

set -e
bash "$root/scripts/windows/install-deps.sh"
[ -f "$lin/host/erp-host" ] || bash "$root/scripts/build.sh"
bash "$root/scripts/demo-db.sh" "$lin" >/dev/null
[ -f "$dll32/R81665_SE16149.dll" ] || bash "$root/scripts/windows/build.sh"
arch="${R08_WINDOWS_ARCH:-}"
if [ -z "$arch" ]; then
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then arch=i686; else arch=x86_64; fi
fi
if [ "$arch" = i686 ]; then
  win="$dll32" wine=/usr/lib/wine/wine
  export WINEPREFIX="${R08_WINEPREFIX:-$HOME/.cache/r08-windows/wine32}" WINEARCH=win32
  echo "windows: running the 32-bit build ($win) under Wine"
else
  win="$root/build-windows-x64" wine=/usr/lib/wine/wine64
  export WINEPREFIX="${R08_WINEPREFIX:-$HOME/.cache/r08-windows/wine64}" WINEARCH=win64
  echo "windows: this machine runs no 32-bit programs ($(/usr/lib/wine/wine --version 2>&1 | head -n 1));"
  echo "windows: running the 64-bit twin of the same source ($win) under Wine; the 32-bit DLL is checked as a file"
  [ -f "$win/R81665_SE16149.dll" ] || R08_WINDOWS_ARCH=x86_64 bash "$root/scripts/windows/build.sh"
fi
set +e
shots="${R08_WINDOWS_SHOTS:-$win/shots}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A Wine prefix of the project's own, made once.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# A crash ends the program with its code instead of waiting for a debugger.
"$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 0 /f >/dev/null 2>&1
"$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1

day=$(cat "$lin/demo-db/DEMO_DAY")
export R08_SETTINGS="$lin/module/r08.ini" ERP_PASSWORD=demo
w() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# Both builds on the one demo server: the Windows host is given the same folder
# and the company the Linux host takes by default for its demo database. A
# program that has not ended in five minutes has hung.
linux_host() { QT_QPA_PLATFORM=offscreen "$lin/host/erp-host" --server "$lin/demo-db" --company 1 "$@"; }
windows_host() { (cd "$win" && timeout 300 "$wine" ./erp-host.exe --server "$(w "$lin/demo-db")" --company 1 "$@"); }
# The report's text without its emission time.
pdf_text() { pdftotext -layout "$1" - | sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}(:[0-9]{2})?#<time>#g'; }
pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }

# --- The ERP's DLL and what it exports ---------------------------------------
desc=$(file -b "$dll32/R81665_SE16149.dll")
if echo "$desc" | grep -q 'PE32 executable (DLL).*Intel 80386'; then ok "the DLL is PE32 (i386)"; else nok "the DLL is PE32 (i386)" "$desc"; fi
exports=$(i686-w64-mingw32-objdump -p "$dll32/R81665_SE16149.dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
missing=""
for name in DBSyncXE SetEmpresa Ex_F_RMapeamentoCamaraResfriamentoV7 LibExit R08_ExportaRelatorioPDF \
            R08_ExportaRelatorioPlanilha R08_UltimoErro; do
  echo "$exports" | grep -qE "\] $name\$" || missing="$missing $name"
done
if [ -z "$missing" ] && ! echo "$exports" | grep -q '@'; then ok "the DLL exports the entry points by their plain names"
else nok "the DLL exports the entry points by their plain names" "missing:$missing
$exports"; fi

# --- The same report from both builds --------------------------------------
compare_pdf() { # title, then the request's options
  local title="$1"; shift
  rm -f "$work/l.pdf" "$work/w.pdf"
  local lo wo
  lo=$(linux_host --pdf "$work/l.pdf" "$@" 2>&1); local lrc=$?
  wo=$(windows_host --pdf "$(w "$work/w.pdf")" "$@" 2>&1); local wrc=$?
  if [ $lrc -ne 0 ] || [ $wrc -ne 0 ] || [ ! -f "$work/w.pdf" ]; then
    nok "$title: both builds write the PDF" "linux ($lrc): $lo
windows ($wrc): $wo"; return; fi
  local lp wp
  lp=$(pages "$work/l.pdf"); wp=$(pages "$work/w.pdf")
  if [ "$lp" = "$wp" ]; then ok "$title: the same page count ($wp)"; else nok "$title: the same page count" "linux $lp, windows $wp"; fi
  if diff <(pdf_text "$work/l.pdf") <(pdf_text "$work/w.pdf") >"$work/diff" 2>&1; then ok "$title: the same text"
  else nok "$title: the same text" "$(head -n 20 "$work/diff")"; fi
}
compare_pdf "demo day, line 1" --line 1 --date "$day"
compare_pdf "two lots with signatures" --line 1 --date "$day" --lotes 3,7 --assinaturas

# --- The same errors, exit codes, and no file left --------------------------
compare_error() { # title, target file name, then the request's options
  local title="$1" target="$2"; shift 2
  rm -f "$work/$target"
  local lo wo lrc wrc
  lo=$(linux_host --pdf "$work/$target" "$@" 2>&1 >/dev/null); lrc=$?
  local lfile=no; [ -e "$work/$target" ] && lfile=yes; rm -f "$work/$target"
  wo=$(windows_host --pdf "$(w "$work/$target")" "$@" 2>&1 >/dev/null | tr -d '\r'); wrc=$?
  local wfile=no; [ -e "$work/$target" ] && wfile=yes
  lo=$(echo "$lo" | grep '^erp-host:'); wo=$(echo "$wo" | grep '^erp-host:')
  # The Windows message names the path as Windows writes it, and the system's
  # reason after it in the system's words.
  wo=${wo//"$(w "$work/$target")"/$work/$target}
  lo=$(echo "$lo" | sed -E 's/(" ?): [^"]*$/\1/'); wo=$(echo "$wo" | sed -E 's/(" ?): [^"]*$/\1/')
  if [ $lrc -ne 0 ] && [ $lrc -eq $wrc ] && [ "$lo" = "$wo" ] && [ $lfile = no ] && [ $wfile = no ]; then
    ok "$title: the same message and exit code ($wrc), no file"
  else
    nok "$title: the same message and exit code, no file" "linux ($lrc, file $lfile): $lo
windows ($wrc, file $wfile): $wo"
  fi
}
compare_error "no data for the date" none.pdf --line 1 --date 01/01/2001
compare_error "a list line that is not a whole number" bad.pdf --line 1 --date "$day" --lotes 3,x7
compare_error "a path that cannot be written" missing/dir/x.pdf --line 1 --date "$day"

# --- A password outside ASCII, in the ANSI code page -------------------------
pw='coração'
if "$lin/embedded/make-demo-db" --out "$work/acento-db" --password "$pw" --heads 40 --days 1 \
     --settings "$work/acento.ini" >/dev/null 2>&1; then
  lo=$(R08_SETTINGS="$work/acento.ini" ERP_PASSWORD="$pw" QT_QPA_PLATFORM=offscreen \
       "$lin/host/erp-host" --server "$work/acento-db" --headless 2>&1); lrc=$?
  wo=$(cd "$win" && R08_SETTINGS="$(w "$work/acento.ini")" ERP_PASSWORD="$pw" \
       "$wine" ./erp-host.exe --server "$(w "$work/acento-db")" --headless 2>&1); wrc=$?
  bad=$(cd "$win" && R08_SETTINGS="$(w "$work/acento.ini")" ERP_PASSWORD="coracao" \
       "$wine" ./erp-host.exe --server "$(w "$work/acento-db")" --headless 2>&1); brc=$?
  if [ $lrc -eq 0 ] && [ $wrc -eq 0 ] && [ $brc -ne 0 ]; then ok "a password with ç connects on both, a wrong one does not"
  else nok "a password with ç connects on both, a wrong one does not" "linux ($lrc): $lo
windows ($wrc): $wo
wrong password ($brc): $bad"; fi
else
  nok "a password with ç: the demo server could not be made"
fi

# --- LibExit, unload and load again in one host process ----------------------
out=$(windows_host --sessions 2 --pdf "$(w "$work/twice.pdf")" --line 1 --date "$day" 2>&1); rc=$?
if [ $rc -eq 0 ] && [ "$(echo "$out" | grep -c 'module unloaded')" = 2 ] && [ -f "$work/twice.pdf" ]; then
  ok "the module loads, exports, exits and unloads twice in one process"
else nok "the module loads, exports, exits and unloads twice in one process" "$out"; fi

# --- Without its Qt: a message naming what is missing, no crash --------------
mkdir -p "$work/bare"
cp "$win/R81665_SE16149.dll" "$win/erp-host.exe" "$win"/lib*.dll "$work/bare/"
out=$(cd "$work/bare" && "$wine" ./erp-host.exe --server "$(w "$lin/demo-db")" --headless 2>&1); rc=$?
if [ $rc -eq 1 ] && echo "$out" | grep -q 'Qt6Core.dll'; then ok "without its Qt DLLs the host is told which are missing"
else nok "without its Qt DLLs the host is told which are missing" "($rc) $out"; fi
cp "$win"/Qt6*.dll "$win/sqlite3.dll" "$work/bare/"
out=$(cd "$work/bare" && "$wine" ./erp-host.exe --server "$(w "$lin/demo-db")" --headless 2>&1); rc=$?
if [ $rc -eq 2 ] && echo "$out" | grep -q 'qoffscreen.dll'; then ok "without its plugins the module says which is missing"
else nok "without its plugins the module says which is missing" "($rc) $out"; fi

# --- The form and its preview on a virtual screen ----------------------------
mkdir -p "$shots"
export DISPLAY=:57
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
sleep 2
# The form opens on today's date: a small plant whose last day is today.
"$lin/embedded/make-demo-db" --out "$work/today-db" --heads 200 --days 1 --date "$(date +%F)" \
  --settings "$work/today.ini" >/dev/null 2>&1
(cd "$win" && R08_SETTINGS="$(w "$work/today.ini")" "$wine" ./erp-host.exe --server "$(w "$work/today-db")" --company 1 \
   --non-modal >"$work/form.log" 2>&1) &
host_pid=$!
shoot() { import -window root "$1" 2>/dev/null; }
# The first window whose title matches, other than the one given, waiting up to a minute.
wait_window() { # title-pattern [window-to-skip]
  local id
  for _ in $(seq 60); do
    id=$(xdotool search --name "$1" 2>/dev/null | grep -v "^${2:-none}\$" | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 1
  done
}
form=$(wait_window 'Mapeamento de C')
if [ -n "$form" ]; then
  sleep 2
  shoot "$shots/form.png"
  ok "the parameter form comes up ($shots/form.png)"
  # No window manager: focus the form ourselves, then type as a user would.
  xdotool windowfocus --sync "$form" 2>/dev/null
  xdotool key alt+v
  preview=$(wait_window 'Visualiza' "$form")
  if [ -n "$preview" ]; then
    sleep 4
    shoot "$shots/preview.png"
    ok "the preview comes up under the host's Win32 loop ($shots/preview.png)"
    xdotool windowfocus --sync "$preview" 2>/dev/null
    xdotool key Escape
    sleep 2
  else
    shoot "$shots/preview-missing.png"
    nok "the preview comes up under the host's Win32 loop" "$(cat "$work/form.log")"
  fi
  # "&Sair", as a user leaves the form.
  xdotool windowfocus --sync "$form" 2>/dev/null
  xdotool key alt+s
  for _ in $(seq 20); do kill -0 $host_pid 2>/dev/null || break; sleep 1; done
  if ! kill -0 $host_pid 2>/dev/null && grep -q 'module unloaded' "$work/form.log"; then
    ok "closing the form ends the host's loop, LibExit and unload"
  else
    nok "closing the form ends the host's loop, LibExit and unload" "$(cat "$work/form.log")"
  fi
else
  shoot "$shots/form-missing.png"
  nok "the parameter form comes up" "$(cat "$work/form.log")"
fi
kill $host_pid 2>/dev/null

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
