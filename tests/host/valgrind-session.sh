#!/usr/bin/env bash
# A whole host session under valgrind's memcheck, on a demo database made for
# the run: load the module, connect and prepare the session, change company,
# open the report form modally and then non-modally, each time previewing the
# demo day (today, line 1) to its last page, export that day to a PDF,
# LibExit, unload (host_session.cpp). Fails on any invalid access and on any
# definite leak; the suppressions (tests/sanitizer/valgrind.supp) hold only
# one-time allocations of Qt and the system, each with its reason.
# Usage: valgrind-session.sh BUILD_DIR
# The suite runs it as the CTest label "valgrind", which ./test leaves out:
#   cd build && ctest -L valgrind --output-on-failure
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The demo's last day made today: the report form opens on today's date (the
# demo's own default last day is yesterday).
today="$(date +%F)"
"$build/embedded/make-demo-db" --out "$work/db" --settings "$work/r08.ini" --date "$today" >/dev/null
export R08_SETTINGS="$work/r08.ini" ERP_PASSWORD=demo QT_QPA_PLATFORM=offscreen
valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
  --num-callers=40 --suppressions="$here/../sanitizer/valgrind.supp" \
  "$build/tests/host/host_session" "$build/module/libR08.so" "$work/db" demo 1 "$(date -d "$today" +%d/%m/%Y)" "$work/r08.pdf"
test -s "$work/r08.pdf"
