#!/usr/bin/env bash
# Runs bench_server (the database server beside the local file) against a
# private PostgreSQL 15 cluster that writes its commits to disk as a site's
# server does, started in a temporary folder and stopped again afterwards.
#
#   scripts/bench-server.sh [BUILD_DIR] [RECORDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
server_dir=$(mktemp -d /tmp/orvo-pgbench.XXXXXX)
stop_server() {
  bash scripts/test-server.sh stop "$server_dir" || true
  rm -rf "$server_dir"
}
trap stop_server EXIT
ORVO_TEST_SERVER=$(bash scripts/test-server.sh start "$server_dir" durable)
export ORVO_TEST_SERVER
cmake --build "$build" -j2 --target bench_server
"$build/bench-bin/bench_server" ${2:+"$2"}
