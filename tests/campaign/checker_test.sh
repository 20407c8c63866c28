#!/usr/bin/env bash
# The campaign's own checker catches what it must: a site spoiled between two
# steps (a backup row of a downloaded record deleted, a lock's remembered
# number moved back) fails the campaign at that step, named with its replay
# command; the same seed unspoiled passes.
#
#   checker_test.sh PROGRAM_DIR
set -euo pipefail
bin=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

campaign() {
  /usr/bin/python3 "$root/tools/campaign/campaign.py" --bin-dir "$bin" --seed 7 --steps 8 "$@"
}

out=$(campaign) || fail "the unspoiled campaign failed: $out"
grep -q '^campaign passed: seed 7, file engine' <<<"$out" || fail "no table: $out"
grep -q '^  invariant checks        9$' <<<"$out" || fail "not checked after every step and at the end: $out"

for spoil in lose-backup-row move-next-back; do
  set +e
  out=$(campaign --spoil "$spoil" --spoil-after 2)
  code=$?
  set -e
  [ "$code" -eq 1 ] || fail "$spoil: exit $code, not 1: $out"
  step=$(sed -n "s/^campaign: spoiled the site after step \([0-9]*\) ($spoil)\$/\1/p" <<<"$out")
  [ -n "$step" ] || fail "$spoil: never spoiled: $out"
  grep -q "^campaign FAILED at step $step (seed 7, file engine): " <<<"$out" || fail "$spoil: step $step not named: $out"
  grep -q "^replay: scripts/campaign.sh --seed 7 --steps $step --engine file\$" <<<"$out" || fail "$spoil: no replay: $out"
  grep -q "^  step $step: " <<<"$out" || fail "$spoil: the step is not in the history: $out"
  site=$(sed -n 's/^site kept in //p' <<<"$out")
  rm -rf "$site"
done
echo "the checker catches a lost backup row and a remembered number moved back"
