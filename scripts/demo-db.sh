#!/usr/bin/env bash
# Creates the demo database and the module's settings in the build folder when missing.
set -euo pipefail
build="$1"
db="$build/demo-db"
if [ ! -f "$db/SERVER.db" ]; then
  echo "run: creating the demo database in $db"
  "$build/embedded/make-demo-db" --out "$db" --settings "$build/module/r08.ini"
  # The demo's last slaughter day (today), for the headless run's report.
  date +%d/%m/%Y > "$db/DEMO_DAY"
fi
