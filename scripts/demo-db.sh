#!/usr/bin/env bash
# Creates the demo database and the module's settings in the build folder when
# missing, and again when the one there was made for another schema version.
set -euo pipefail
build="$1"
db="$build/demo-db"
if [ ! -f "$db/SERVER.db" ] || ! "$build/embedded/make-demo-db" --out "$db" --check >/dev/null 2>&1; then
  if [ -f "$db/SERVER.db" ]; then
    echo "run: the demo database in $db does not fit this build; creating it again"
  else
    echo "run: creating the demo database in $db"
  fi
  # The demo's last slaughter day is the last complete day (yesterday); it is
  # kept for the headless run's report and the README's examples.
  day=$(date -d yesterday +%F)
  "$build/embedded/make-demo-db" --out "$db" --settings "$build/module/r08.ini" --date "$day" --force
  date -d "$day" +%d/%m/%Y > "$db/DEMO_DAY"
fi
