#!/usr/bin/env bash
# Builds OrvoManage and runs it against a simulated lock on COM1.
#
#   bash scripts/run.sh
#
# The program folder is run/ at the top of the repository: the program, its
# libraries, the installed files, and the database, made only when absent so
# that data survives between runs. The simulated lock keeps its records,
# users, periods and clock in run/locksim.state. Without a display the
# program runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh

build=${ORVO_RUN_BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DORVO_BUILD_TESTS=OFF -DORVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target OrvoManage orvo-locksim orvo-mkdb orvo_data

run=$root/run
mkdir -p "$run"
# Program, libraries and installed files; the settings the operator changed
# (Orvo.ini, which the installed files do not carry) stay as they are.
cp -f "$build"/bin/OrvoManage "$build"/bin/lib*.so "$run"/
(cd "$build/bin" && find . -path ./xml -prune -o \( -name '*.ini' -o -path './chs/*' -o -path './eng/*' \) -print) |
  while read -r f; do
    case "$f" in ./HComm.ini) continue ;; esac
    mkdir -p "$run/$(dirname "$f")"
    cp -f "$build/bin/$f" "$run/$f"
  done
mkdir -p "$run/xml"
cp -n "$build"/bin/xml/*.xml "$run/xml/" 2>/dev/null || true
"$build"/bin/orvo-mkdb --if-missing "$run/Orvo_Data.mdb"

# The simulated lock, on a link that HComm.ini maps to COM1.
sim_out=$(mktemp)
"$build"/bin/orvo-locksim --records 300 --users 40 \
  --state "$run/locksim.state" --link "$run/ttyORVO0" >"$sim_out" &
sim=$!
cleanup() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  rm -f "$sim_out"
}
trap cleanup EXIT INT TERM
for _ in $(seq 100); do
  [ -s "$sim_out" ] && break
  kill -0 "$sim" 2>/dev/null || { echo "orvo-locksim did not start" >&2; exit 1; }
  sleep 0.1
done
# COM1 is the simulated lock; the rest of HComm.ini as installed.
sed -e "s|^1=.*|1=$run/ttyORVO0|" "$build/bin/HComm.ini" >"$run/HComm.ini"
grep -q "^1=$run/ttyORVO0" "$run/HComm.ini" || printf '[ports]\n1=%s\n' "$run/ttyORVO0" >>"$run/HComm.ini"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x800x24" "$run/OrvoManage"
else
  "$run/OrvoManage"
fi
