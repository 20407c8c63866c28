#!/usr/bin/env bash
# Screenshots of OrvoManage's windows for the README, in Chinese and English:
# the real program against orvo-locksim on a virtual display, driven with
# xdotool and captured with ImageMagick's import.
#
#   bash scripts/screenshots.sh     # writes docs/screenshots/{chs,eng}-*.png
#
# Each picture is a function shot_NAME below, listed in SHOTS in the order
# they are taken; the main window starts with System Setting open. A new
# window joins with a function that opens it (tool N clicks the N-th tool
# button: 0 System Setting, 1 User Info, 2 Period, 3 Lock Record, 4 Report,
# 5 Language, 6 Exit System), calls capture NAME, and closes what it opened
# if the next shot needs the main window as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

SHOTS=(main language lockrecord)

shot_main() {
  capture main
}

shot_language() {
  tool 5
  local dialog
  dialog=$(wait_for_dialog)
  capture language
  xdotool windowfocus --sync "$dialog" key Escape
  wait_gone "$dialog"
}

# The Lock Record window: Clear Lock's question while the lock holds records
# never downloaded (answered No), then the list after downloading them all.
shot_lockrecord() {
  tool 3
  # The tab order leads from the checked choice of range to Download, then
  # to Clear Lock (Print and Export wait for a list).
  click_radio 2
  xdotool key Tab Tab space
  local question
  question=$(wait_for_dialog)
  capture clearlock
  eval "$(xdotool getwindowgeometry --shell "$question")"
  xdotool mousemove "$((X + 149))" "$((Y + 92))" click 1  # No
  wait_gone "$question"
  click_radio 2
  xdotool key Tab space
  close_notice
  capture lockrecord
}

# --- the program's surroundings -------------------------------------------

bash scripts/install-deps.sh
# The build of scripts/run.sh, or any other (ORVO_RUN_BUILD_DIR=build).
build=${ORVO_RUN_BUILD_DIR:-build-run}
out=${ORVO_SHOTS_DIR:-docs/screenshots}
case "$out" in /*) ;; *) out=$root/$out ;; esac
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DORVO_BUILD_TESTS=OFF -DORVO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j2 --target OrvoManage orvo-locksim orvo-mkdb orvo_data
mkdir -p "$out"

tmp=$(mktemp -d)
xvfb=
program=
sim=
stop() {  # stop PID...: ends the processes this script started
  for pid in "$@"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
cleanup() {
  stop "$program" "$sim" "$xvfb"
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

# A display number nobody uses.
display=${ORVO_SHOTS_DISPLAY:-}
if [ -z "$display" ]; then
  for n in $(seq 90 150); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
  done
fi
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# --- driving the program -----------------------------------------------------

main_window=
# Where the main window lies: WX WY WW WH.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}

# The main window (and whatever window lies over it), as the user sees it.
capture() {
  geometry
  sleep 0.5  # let the last paint land
  import -window root -crop "${WW}x${WH}+${WX}+${WY}" +repage "$out/$lang_name-$1.png"
  echo "screenshots.sh: $out/$lang_name-$1.png"
}

# Centres of the clusters of coloured pixels (the tool buttons' icons, a
# window's radio buttons) in a strip of the screen: "x y" per line.
# mode "icons": a horizontal strip, clusters along x; "column": a vertical
# strip, clusters along y.
find_marks() {
  local mode=$1 x=$2 y=$3 w=$4 h=$5
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$tmp/strip.png"
  python3 - "$mode" "$x" "$y" "$tmp/strip.png" <<'EOF'
import subprocess, sys
mode, x0, y0, png = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
ppm = subprocess.run(["convert", png, "ppm:-"], capture_output=True, check=True).stdout
magic, size, maxval, data = ppm.split(b"\n", 3)
w, h = map(int, size.split())
def hit(px, py):
    i = (py * w + px) * 3
    r, g, b = data[i], data[i + 1], data[i + 2]
    if mode == "icons":  # the icons' blue
        return b > 110 and b > r + 50 and r < 110
    return r < 190 and g < 190 and b < 190  # a control's outline
along, across = (w, h) if mode == "icons" else (h, w)
marks = []
for a in range(along):
    on = [hit(a, c) if mode == "icons" else hit(c, a) for c in range(across)]
    marks.append([c for c, v in enumerate(on) if v])
clusters, start, last, gap = [], None, None, 0
for a, hits in enumerate(marks + [[]] * 8):
    if hits:
        start = a if start is None else start
        last, gap = a, 0
    elif start is not None:
        gap += 1
        if gap > 4:
            clusters.append((start, last))
            start = None
for a, b in clusters:
    if b - a < 6:
        continue
    cs = [c for m in marks[a:b + 1] for c in m]
    mid_a, mid_c = (a + b) // 2, (min(cs) + max(cs)) // 2
    print(x0 + mid_a, y0 + mid_c) if mode == "icons" else print(x0 + mid_c, y0 + mid_a)
EOF
}

# Clicks tool button N of the main window's tool bar.
tool() {
  geometry
  local at
  at=$(find_marks icons "$WX" "$((WY + 4))" "$WW" 44 | sed -n "$(($1 + 1))p")
  [ -n "$at" ] || { echo "screenshots.sh: no tool button $1" >&2; exit 1; }
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
  sleep 1
}

# Clicks the N-th radio button (1 = the top one) at the left edge of the
# child window.
click_radio() {
  geometry
  local at
  at=$(find_marks column "$((WX + 22))" "$((WY + 110))" 14 70 | sed -n "${1}p")
  [ -n "$at" ] || { echo "screenshots.sh: no radio button $1" >&2; exit 1; }
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
  sleep 0.3
}

# The program's window that opened over the main window (a dialog, a notice).
wait_for_dialog() {
  local id
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --pid "$program" 2>/dev/null); do
      [ "$id" != "$main_window" ] && { echo "$id"; return; }
    done
    sleep 0.1
  done
  echo "screenshots.sh: no window opened" >&2
  exit 1
}

wait_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
}

# Waits for the notice of an operation's outcome and presses its OK button.
close_notice() {
  local notice
  notice=$(wait_for_dialog)
  eval "$(xdotool getwindowgeometry --shell "$notice")"
  # OK lies centred, 64 pixels below the notice's top, 25 high.
  xdotool mousemove "$((X + WIDTH / 2))" "$((Y + 76))" click 1
  wait_gone "$notice"
  sleep 0.5
}

# --- one run per language ----------------------------------------------------

for lang in 0 1; do
  lang_name=$([ "$lang" = 0 ] && echo chs || echo eng)
  folder=$tmp/$lang_name
  mkdir -p "$folder"
  cp -r "$build"/bin/. "$folder"/
  rm -f "$folder/Orvo_Data.mdb"
  "$folder/orvo-mkdb" "$folder/Orvo_Data.mdb" >/dev/null
  printf '[Language]\nchoice=%s\n' "$lang" >"$folder/Orvo.ini"
  # The simulated lock answers at once: short waits make the download quick.
  printf '[info]\ns_wokeUp=20\ns_readRecord=40\ns_readDateTime=40\n' >"$folder/QXData.ini"

  "$folder/orvo-locksim" --records 300 --users 40 --link "$folder/ttyLOCK" >"$tmp/sim.out" 2>&1 &
  sim=$!
  for _ in $(seq 100); do [ -s "$tmp/sim.out" ] && break; sleep 0.05; done
  printf '[ports]\n1=%s\n' "$folder/ttyLOCK" >"$folder/HComm.ini"

  "$folder/OrvoManage" >"$tmp/program.out" 2>&1 &
  program=$!
  main_window=
  for _ in $(seq 200); do
    main_window=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n1) && [ -n "$main_window" ] && break
    sleep 0.1
  done
  [ -n "$main_window" ] || { echo "screenshots.sh: OrvoManage did not open: $(cat "$tmp/program.out")" >&2; exit 1; }
  sleep 2.5  # the link test at start takes a second

  for s in "${SHOTS[@]}"; do "shot_$s"; done

  stop "$program" "$sim"
  program= sim=
done
