#!/usr/bin/env bash
# The installed program folder: cmake --install into a temporary prefix, the
# folder moved elsewhere, its orvo-cli against its orvo-locksim; an upgrade
# that keeps the site's database and settings; the menu entry; and the
# CPack archive unpacked and run.
#
#   install_test.sh BUILD_DIR CMAKE CPACK
set -euo pipefail
build=$1
cmake=${2:-cmake}
cpack=${3:-cpack}

tmp=$(mktemp -d)
sim=
cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
unset ORVO_PROGRAM_DIR
fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the folder's simulated lock and points COM1 at it, with short waits.
start_lock() {
  local folder=$1
  "$folder/orvo-locksim" --records 60 >"$tmp/sim.out" 2>"$tmp/sim.err" &
  sim=$!
  for _ in $(seq 100); do [ -s "$tmp/sim.out" ] && break; sleep 0.05; done
  local pty
  pty=$(head -n1 "$tmp/sim.out")
  [ -n "$pty" ] || fail "orvo-locksim did not start: $(cat "$tmp/sim.err")"
  printf '[ports]\n1=%s\n' "$pty" >"$folder/HComm.ini"
  printf '[info]\ns_wokeUp=20\ns_readRecord=20\n' >"$folder/QXData.ini"
}
stop_lock() { kill "$sim"; wait "$sim" || true; sim=; }

# --- cmake --install makes the complete folder
prefix=$tmp/first
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log"
for f in OrvoManage orvo-cli orvo-locksim orvo-mkdb libQXData.so libHComm.so libVellum.so libFolian.so \
         Orvo_Data.mdb QXData.ini HComm.ini Print.ini CHS.ini ENG.ini xml/x5.xml xml/x12.xml \
         chs/lockrecord.fr3 chs/userinfo.fr3 eng/lockrecord.fr3 eng/userinfo.fr3 \
         orvomanage.desktop orvomanage.svg desktop-entry.sh; do
  [ -e "$prefix/$f" ] || fail "the installed folder lacks $f"
done
[ ! -e "$prefix/Orvo.ini" ] || fail "Orvo.ini is the program's to write, not the installation's"
for f in OrvoManage orvo-cli orvo-locksim orvo-mkdb libQXData.so libHComm.so libVellum.so libFolian.so; do
  runpath=$(readelf -d "$prefix/$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = '$ORIGIN' ] || fail "$f has the run path '$runpath', not \$ORIGIN alone"
done

# --- it runs wherever it lies
mv "$prefix" "$tmp/moved"
folder=$tmp/moved
start_lock "$folder"
out=$("$folder/orvo-cli" download --json) || fail "download in the moved folder: $out"
case "$out" in *'"stored":60'*'"outcome":"success"'*) ;; *) fail "download said $out" ;; esac
locks=$("$folder/orvo-cli" locks --json) || fail "locks in the moved folder: $locks"
case "$locks" in *'"next":61'*) ;; *) fail "the lock did not remember the next record: $locks" ;; esac
libs=$(ldd "$folder/orvo-cli")
for lib in libQXData.so libHComm.so; do
  grep -q "$lib => $folder/$lib" <<<"$libs" || fail "orvo-cli does not take $lib from its folder"
done

# --- an upgrade keeps the site's database and settings
cp "$folder/HComm.ini" "$tmp/HComm.before"
printf '[Sys]\nport=1\n[lockrc]\n1=61\n[db]\ndbpath=\n' >"$folder/Orvo.ini"
cp "$folder/Orvo.ini" "$tmp/Orvo.before"
"$cmake" --install "$build" --prefix "$folder" >"$tmp/upgrade.log"
cmp -s "$folder/HComm.ini" "$tmp/HComm.before" || fail "the upgrade replaced HComm.ini"
cmp -s "$folder/Orvo.ini" "$tmp/Orvo.before" || fail "the upgrade touched Orvo.ini"
grep -q "Kept the site's database" "$tmp/upgrade.log" || fail "the upgrade did not keep the database"
rc=0
"$folder/orvo-cli" download 2>"$tmp/err" || rc=$?
[ "$rc" = 3 ] || fail "after the upgrade nothing should be new (exit 3), got $rc: $(cat "$tmp/err")"
out=$("$folder/orvo-cli" download --all --json) || fail "download --all after the upgrade: $out"
case "$out" in *'"stored":60,"backedUp":0'*) ;; *) fail "the backup did not survive the upgrade: $out" ;; esac
stop_lock

# --- the menu entry points at the folder
XDG_DATA_HOME=$tmp/xdg "$folder/desktop-entry.sh" >/dev/null
entry=$tmp/xdg/applications/orvomanage.desktop
grep -qx "Exec=\"$folder/OrvoManage\"" "$entry" || fail "the menu entry does not run $folder/OrvoManage: $(cat "$entry")"
[ -f "$tmp/xdg/icons/hicolor/scalable/apps/orvomanage.svg" ] || fail "the menu entry has no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$folder/orvomanage.desktop" || fail "the folder's desktop file is not valid"
  desktop-file-validate "$entry" || fail "the installed menu entry is not valid"
fi

# --- the archive: unpacked anywhere, it runs
"$cpack" --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" || fail "cpack: $(cat "$tmp/cpack.log")"
archive=$(ls "$tmp"/pkg/OrvoManage-*.tar.gz)
mkdir "$tmp/unpacked"
tar -xzf "$archive" -C "$tmp/unpacked"
unpacked=$(ls -d "$tmp"/unpacked/OrvoManage-*)
[ -f "$unpacked/Orvo_Data.mdb" ] || fail "the archive has no database"
start_lock "$unpacked"
"$unpacked/orvo-cli" status >/dev/null || fail "the unpacked folder's orvo-cli found no lock"
out=$("$unpacked/orvo-cli" download --json) || fail "download in the unpacked folder: $out"
case "$out" in *'"stored":60'*) ;; *) fail "download in the unpacked folder said $out" ;; esac
stop_lock
echo "install test passed"
