#!/usr/bin/env bash
# The randomized fault campaign: a site with two simulated locks, N steps
# drawn from the seed (new records, downloads left to finish, killed, cut off
# by a lock switched off or a garbled reply, two at once, a full disk, the
# server restarted, clears), every invariant checked after each step, and a
# table at the end. On a failure: the seed, the step, the last steps and the
# command that replays it, and exit 1.
#
#   bash scripts/campaign.sh [--seed S] --steps N [--engine file|server] [--keep]
#
# Without --seed a fresh seed is drawn and printed.
#
# It runs the programs of an existing build: ORVO_RUN_BUILD_DIR (default
# build), which must have built the tools (orvo-cli, orvo-locksim,
# orvo-sitecheck). The server engine starts a private PostgreSQL of its own
# (scripts/test-server.sh), since a step restarts it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORVO_RUN_BUILD_DIR:-build}
bin=$build/bin
for tool in orvo-cli orvo-locksim orvo-sitecheck; do
  if [ ! -x "$bin/$tool" ]; then
    echo "campaign: $bin/$tool is missing; build first (cmake --build $build)" >&2
    exit 2
  fi
done
exec /usr/bin/python3 tools/campaign/campaign.py --bin-dir "$bin" "$@"
