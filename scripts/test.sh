#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# Extra arguments go to CMake (CI adds -DORVO_SANITIZE=ON).
# ORVO_BUILD_DIR chooses the build folder (default: build).
#
# The tests of the shared database server run against a private PostgreSQL 15
# cluster that this script starts in a temporary folder (scripts/test-server.sh)
# and stops again on every way out; its connection text reaches the tests in
# ORVO_TEST_SERVER.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${ORVO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja "$@"
cmake --build "$build" -j2

server_dir=$(mktemp -d /tmp/orvo-pg.XXXXXX)
stop_server() {
  bash scripts/test-server.sh stop "$server_dir" || true
  rm -rf "$server_dir"
}
trap stop_server EXIT
ORVO_TEST_SERVER=$(bash scripts/test-server.sh start "$server_dir")
export ORVO_TEST_SERVER

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j2
