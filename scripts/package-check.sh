#!/usr/bin/env bash
# Checks the Debian package of a build configured with -DORVO_DEB=ON (after
# cmake --build): packs it, has lintian look at it (no error allowed; the
# warnings are printed), unpacks it with dpkg-deb -x into a temporary root
# (so the package must run from wherever it lies), and has the unpacked
# orvo-cli, through its link in usr/bin, download the records of the
# unpacked orvo-locksim into a fresh site folder.
#
#   bash scripts/package-check.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: package-check.sh BUILD_DIR}
build=$(cd "$build" && pwd)

(cd "$build" && cpack >/dev/null 2>&1) || (cd "$build" && cpack)
deb=$(ls "$build"/orvomanage_*_amd64.deb)
echo "package-check: $deb"

# lintian does not like root, but CI runs as root and checks only.
lintian --fail-on error --tag-display-limit 0 "$deb" 2> >(grep -v 'running with root privileges' >&2) |
  sed 's/^/package-check: lintian: /'

root=$(mktemp -d)
sim=""
cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$root"
folder="$root/usr/lib/orvomanage"
test -f "$folder/PACKAGED"
test ! -e "$folder/Orvo.ini"
desktop-file-validate --no-hints "$root/usr/share/applications/orvomanage.desktop"

"$folder/orvo-locksim" --records 60 --link "$root/ttyLOCK" >/dev/null &
sim=$!
for _ in $(seq 50); do [ -e "$root/ttyLOCK" ] && break; sleep 0.1; done

site="$root/site"
mkdir "$site"
env -u ORVO_PROGRAM_DIR -u ORVO_HOME "$root/usr/bin/orvo-cli" --folder "$site" locks >/dev/null
sed -i "s|^1=.*|1=$root/ttyLOCK|" "$site/HComm.ini"
out=$(env -u ORVO_PROGRAM_DIR -u ORVO_HOME "$root/usr/bin/orvo-cli" --folder "$site" download --json)
echo "package-check: $out"
python3 - "$out" <<'PY'
import json, sys
r = json.loads(sys.argv[1])
assert r["outcome"] == "success" and r["stored"] == 60 and r["backedUp"] == 60, r
PY
test ! -e "$folder/Orvo.ini"
echo "package-check: the unpacked package downloaded 60 records into a fresh site folder"
