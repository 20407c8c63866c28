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
# if the next shot needs the main window as it was. click_control N clicks
# the N-th framed control (button, edit, spin box, list of choices) of the
# child window or of a dialog, counted in reading order. The shots in
# SHOTS_WIDE_PERIODS are taken by a second start of the program with a lock
# type that keeps one set of periods for the whole lock.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

SHOTS=(main language lockrecord usermanage useradd periodquery lockreport lockreportchart userreport)
SHOTS_WIDE_PERIODS=(periodsetting3)
# Taken against a lock whose clock battery is flat: its record times are no
# dates.
SHOTS_FLAT_BATTERY=(invalidtimes)
# Taken at a site with two doors, each a simulated lock of its own.
SHOTS_TWO_DOORS=(everylock)

shot_main() {
  capture main
}

shot_language() {
  tool 5
  local dialog
  dialog=$(wait_for_dialog)
  capture language "$dialog"
  close_dialog "$dialog"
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
  capture clearlock "$question"
  eval "$(xdotool getwindowgeometry --shell "$question")"
  xdotool mousemove "$((X + 149))" "$((Y + 92))" click 1  # No
  wait_gone "$question"
  click_radio 2
  xdotool key Tab space
  close_notice
  capture lockrecord
}

# User Manage after downloading the lock's users, one of them named in
# User Edit (the first row: Edit is the 4th control, after the count of
# records, Download and Add).
shot_usermanage() {
  tool 1
  click_control 2  # Download
  close_notice
  click_control 4  # Edit
  local dialog
  dialog=$(wait_for_dialog)
  xdotool windowfocus --sync "$dialog" key ctrl+a
  xdotool type --delay 20 "$(pick 'Alice Chen' '陈丽')"
  xdotool key Tab Down Down  # the sex: female
  capture useredit "$dialog"
  xdotool key Return  # Save
  wait_gone "$dialog"
  sleep 0.5
  capture usermanage
}

# Add User over the list, filled in and left with Escape.
shot_useradd() {
  click_control 3  # Add
  local dialog
  dialog=$(wait_for_dialog)
  xdotool windowfocus --sync "$dialog" key Tab
  xdotool type --delay 20 "$(pick 'Bob Li' '李明')"
  xdotool key Tab Down  # the sex: male
  capture useradd "$dialog"
  close_dialog "$dialog"
}

# Period Query after reading the periods of the ids 1 to 20, then its two
# dialogs: Set for Selected with two users marked and periods chosen, and
# Set for All; both are left with Escape.
shot_periodquery() {
  tool 2
  click_control 1  # from
  xdotool key ctrl+a
  xdotool type 1
  xdotool key Tab ctrl+a
  xdotool type 20
  click_control 3  # Query
  close_notice
  capture periodquery

  # Controls of the dialog: >, <, <<, then the time pickers row by row
  # (Set Period ends the second row).
  click_control 6  # Set for Selected
  local dialog
  dialog=$(wait_for_dialog)
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  local row
  for row in 3 13; do
    # The list's first row, then down to the user.
    xdotool mousemove "$((X + 40))" "$((Y + 40))" click 1
    xdotool key --repeat "$((row - 1))" Down
    click_control 1 "$dialog"  # >
  done
  click_control 4 "$dialog"
  set_time 08:00:00
  click_control 5 "$dialog"
  set_time 12:00:00
  click_control 6 "$dialog"
  set_time 13:30:00
  click_control 7 "$dialog"
  set_time 18:00:00
  capture periodsetting "$dialog"
  close_dialog "$dialog"

  click_control 5  # Set for All
  dialog=$(wait_for_dialog)
  click_control 1 "$dialog"
  set_time 07:00:00
  click_control 2 "$dialog"
  set_time 22:00:00
  capture periodsetting2 "$dialog"
  close_dialog "$dialog"
}

# The Lock Report: the records downloaded in Lock Record, of the last month.
shot_lockreport() {
  tool 4
  click_control 1  # Query
  sleep 0.5
  capture lockreport
}

# The same records as a chart: the Chart button (right of Print, the 3rd
# control), then back to the list.
shot_lockreportchart() {
  click_control 3  # Chart
  sleep 0.5
  capture lockreport-chart
  click_control 3
}

# Lock Record at a site with two doors: Every lock (after All records in
# the tab order) read, its outcome, then the list with each record's door;
# then the Lock Report with its choice of door.
shot_everylock() {
  tool 3
  click_radio 2
  xdotool key Tab space Tab space  # Every lock, Download
  capture_outcome everylock
  tool 4
  click_control 1  # Query
  sleep 0.5
  capture lockreport-doors
}

# The User Report, from the Report button's drop-down arrow, after Query
# (the 5th control: Export, Print, Clear DB, the user id, Query).
shot_userreport() {
  report_menu
  xdotool key Down Return  # User Report
  sleep 1
  click_control 5  # Query
  sleep 0.5
  capture userreport
  # Delete (the 9th: the user name, Add, Edit and Delete make the second
  # row) asks, naming the user, with No ready; Escape answers No.
  click_control 9
  local question
  question=$(wait_for_dialog)
  capture userreport-delete "$question"
  close_dialog "$question"
}

# Period Setting of a lock with one set of periods, after Get Period.
shot_periodsetting3() {
  tool 2
  click_control 6  # Get Period (the time pickers come first, row by row)
  close_notice
  capture periodsetting3
}

# Lock Record downloading every record of a lock whose clock held no date:
# the outcome says how many records have no valid time, and the list shows
# them as such.
shot_invalidtimes() {
  tool 3
  click_radio 2
  xdotool key Tab space
  capture_outcome invalidtimes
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
  stop "$program" "$sim" "${sim2:-}" "$xvfb"
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

# A display number nobody uses. -noreset: the server stays as it is when the
# program ends between two runs, instead of resetting under the next start.
display=${ORVO_SHOTS_DISPLAY:-}
if [ -z "$display" ]; then
  for n in $(seq 90 150); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
  done
fi
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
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
# With a dialog: the main window with the dialog over it, or the dialog
# alone when it reaches beyond the main window; the dialog gets the thin
# frame a window manager would draw (the virtual display has none).
capture() {
  geometry
  local file=$out/$lang_name-$1.png x=$WX y=$WY w=$WW h=$WH frame=
  if [ -n "${2:-}" ]; then
    eval "$(xdotool getwindowgeometry --shell "$2")"
    echo "screenshots.sh: $lang_name-$1: the dialog's title is \"$(xdotool getwindowname "$2")\""
    if [ "$X" -lt "$WX" ] || [ "$Y" -lt "$WY" ] || [ "$((X + WIDTH))" -gt "$((WX + WW))" ] ||
      [ "$((Y + HEIGHT))" -gt "$((WY + WH))" ]; then
      x=$X y=$Y w=$WIDTH h=$HEIGHT
    fi
    frame="rectangle $((X - x)),$((Y - y)) $((X - x + WIDTH - 1)),$((Y - y + HEIGHT - 1))"
  fi
  sleep 0.5  # let the last paint land
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$file"
  if [ -n "$frame" ]; then
    convert "$file" -fill none -stroke '#6e6e6e' -draw "$frame" "$file"
  fi
  echo "screenshots.sh: $file"
}

# The English or the Chinese text, in the language of this run.
pick() {
  if [ "$lang" = 1 ]; then echo "$1"; else echo "$2"; fi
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

# Centres of the framed controls (buttons, edits, spin boxes, time pickers,
# lists of choices) in a part of the screen, in reading order: "x y" per
# line, rows of controls whose centres lie within 8 pixels from top to
# bottom, each row from left to right. A framed control is a pair of dark
# lines of one length, its top and bottom border, with its rounded sides
# beside their ends; a list's header or a selected row has square corners
# and is no control.
find_controls() {
  local x=$1 y=$2 w=$3 h=$4
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$tmp/controls.png"
  python3 - "$x" "$y" "$tmp/controls.png" <<'EOF'
import subprocess, sys
x0, y0, png = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
ppm = subprocess.run(["convert", png, "ppm:-"], capture_output=True, check=True).stdout
magic, size, maxval, data = ppm.split(b"\n", 3)
w, h = map(int, size.split())
def dark(x, y):
    i = (y * w + x) * 3
    return max(data[i:i + 3]) < 200
lines = {}  # (first x, last x) -> the rows where a dark line runs so
for y in range(h):
    start = None
    for x in range(w + 1):
        on = x < w and dark(x, y)
        if on and start is None:
            start = x
        elif not on and start is not None:
            if 20 <= x - start <= w * 0.6:
                lines.setdefault((start, x - 1), []).append(y)
            start = None
def side(columns, top, bottom):
    # Light at the top line's height (the rounded corner), dark below it.
    for x in columns:
        if 0 <= x < w and not dark(x, top):
            inner = range(top + 2, bottom - 1)
            if sum(dark(x, y) for y in inner) >= 0.8 * len(inner):
                return True
    return False
controls = []
for (a, b), ys in lines.items():
    used = set()
    for i, top in enumerate(ys):
        if top in used:
            continue
        for bottom in ys[i + 1:]:
            if 15 <= bottom - top <= 40 and side((a - 1, a - 2, a - 3), top, bottom) \
                    and side((b + 1, b + 2, b + 3), top, bottom):
                controls.append(((a + b) // 2, (top + bottom) // 2))
                used.add(bottom)
                break
controls.sort(key=lambda c: c[1])
rows = []
for c in controls:
    if rows and c[1] - rows[-1][0][1] <= 8:
        rows[-1].append(c)
    else:
        rows.append([c])
for row in rows:
    for cx, cy in sorted(row):
        print(x0 + cx, y0 + cy)
EOF
}

# Clicks the N-th framed control (1 = the first in reading order) of the
# child window (below its title bar), or of the dialog WINDOW.
click_control() {
  local n=$1 window=${2:-} at
  if [ -n "$window" ]; then
    eval "$(xdotool getwindowgeometry --shell "$window")"
    at=$(find_controls "$X" "$Y" "$WIDTH" "$HEIGHT" | sed -n "${n}p")
  else
    geometry
    at=$(find_controls "$WX" "$((WY + 104))" "$WW" "$((WH - 104))" | sed -n "${n}p")
  fi
  [ -n "$at" ] || { echo "screenshots.sh: no control $n" >&2; exit 1; }
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
  sleep 0.3
}

# Types HH:MM:SS into the time picker that has the focus: with its hours
# selected, the picker moves on to the next part by itself.
set_time() {
  xdotool key Home shift+Right shift+Right
  xdotool type "${1//:/}"
}

# Opens the drop-down menu of the Report tool button: its arrow lies 39
# pixels right of the icon's centre.
report_menu() {
  geometry
  local x y
  read -r x y < <(find_marks icons "$WX" "$((WY + 4))" "$WW" 44 | sed -n 5p)
  [ -n "$y" ] || { echo "screenshots.sh: no Report button" >&2; exit 1; }
  xdotool mousemove "$((x + 39))" "$y" click 1
  sleep 0.5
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

# Closes a dialog with Escape.
close_dialog() {
  xdotool windowfocus --sync "$1" key Escape
  wait_gone "$1"
  sleep 0.5  # the window below paints again
}

# The notice of an operation's outcome as NAME-notice, closed with Enter,
# then the window as it shows the outcome as NAME.
capture_outcome() {
  local notice
  notice=$(wait_for_dialog)
  capture "$1-notice" "$notice"
  xdotool windowfocus --sync "$notice" key Return
  wait_gone "$notice"
  sleep 0.5
  capture "$1"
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

# A new database in the program folder, without locks or records.
fresh_database() {
  rm -f "$folder/Orvo_Data.mdb"
  "$folder/orvo-mkdb" "$folder/Orvo_Data.mdb" >/dev/null
}

# Starts OrvoManage in the program folder and waits for its main window.
start_program() {
  "$folder/OrvoManage" >"$tmp/program.out" 2>&1 &
  program=$!
  main_window=
  for _ in $(seq 200); do
    main_window=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n1) && [ -n "$main_window" ] && break
    sleep 0.1
  done
  [ -n "$main_window" ] || { echo "screenshots.sh: OrvoManage did not open: $(cat "$tmp/program.out")" >&2; exit 1; }
  sleep 2.5  # the link test at start takes a second
}

for lang in 0 1; do
  lang_name=$([ "$lang" = 0 ] && echo chs || echo eng)
  folder=$tmp/$lang_name
  mkdir -p "$folder"
  cp -r "$build"/bin/. "$folder"/
  fresh_database
  printf '[Language]\nchoice=%s\n' "$lang" >"$folder/Orvo.ini"
  # The simulated lock answers at once: short waits make the download quick.
  printf '[info]\ns_wokeUp=20\ns_readRecord=40\ns_readDateTime=40\n' >"$folder/QXData.ini"

  "$folder/orvo-locksim" --records 300 --users 40 --link "$folder/ttyLOCK" >"$tmp/sim.out" 2>&1 &
  sim=$!
  for _ in $(seq 100); do [ -s "$tmp/sim.out" ] && break; sleep 0.05; done
  printf '[ports]\n1=%s\n' "$folder/ttyLOCK" >"$folder/HComm.ini"

  start_program
  for s in "${SHOTS[@]}"; do "shot_$s"; done
  stop "$program"

  # Again with a lock type whose locks keep one set of periods: the main
  # window then offers Period Setting. The site's first lock takes its lock
  # type from Orvo.ini only when the database has no lock yet.
  printf '[Language]\nchoice=%s\n[Sys]\nlock=3407\n' "$lang" >"$folder/Orvo.ini"
  fresh_database
  start_program
  for s in "${SHOTS_WIDE_PERIODS[@]}"; do "shot_$s"; done
  stop "$program" "$sim"

  printf '[Language]\nchoice=%s\n' "$lang" >"$folder/Orvo.ini"
  fresh_database
  : >"$tmp/sim.out"
  "$folder/orvo-locksim" --records 300 --users 40 --fault bad-time --link "$folder/ttyFLAT" >"$tmp/sim.out" 2>&1 &
  sim=$!
  for _ in $(seq 100); do [ -s "$tmp/sim.out" ] && break; sleep 0.05; done
  printf '[ports]\n1=%s\n' "$folder/ttyFLAT" >"$folder/HComm.ini"
  start_program
  for s in "${SHOTS_FLAT_BATTERY[@]}"; do "shot_$s"; done

  stop "$program" "$sim"

  # Two doors: the front door on COM1, the back door on COM2.
  printf '[Language]\nchoice=%s\n' "$lang" >"$folder/Orvo.ini"
  fresh_database
  : >"$tmp/sim.out"
  "$folder/orvo-locksim" --records 40 --users 20 --link "$folder/ttyFRONT" >"$tmp/sim.out" 2>&1 &
  sim=$!
  : >"$tmp/sim2.out"
  "$folder/orvo-locksim" --records 25 --users 20 --seed 7 --link "$folder/ttyBACK" >"$tmp/sim2.out" 2>&1 &
  sim2=$!
  for _ in $(seq 100); do [ -s "$tmp/sim.out" ] && [ -s "$tmp/sim2.out" ] && break; sleep 0.05; done
  printf '[ports]\n1=%s\n2=%s\n' "$folder/ttyFRONT" "$folder/ttyBACK" >"$folder/HComm.ini"
  "$folder/orvo-cli" locks add "$(pick 'Back door' '后门')" --port 2 >/dev/null
  "$folder/orvo-cli" locks rename "$(pick 'Lock 1' '门锁 1')" "$(pick 'Front door' '前门')" >/dev/null
  start_program
  for s in "${SHOTS_TWO_DOORS[@]}"; do "shot_$s"; done
  stop "$program" "$sim" "$sim2"
  program='' sim='' sim2=''
done
