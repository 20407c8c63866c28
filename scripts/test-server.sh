#!/usr/bin/env bash
# A private PostgreSQL 15 cluster for the tests and benchmarks: its data, its
# log and its unix socket all lie in one folder, it listens on no TCP port,
# and only the socket's owner and root reach it. No password is asked, but
# of the members of the role orvo_password: the tests of password handling
# make such members.
#
#   scripts/test-server.sh start DIR [durable]   prints the connection string
#   scripts/test-server.sh stop DIR
#   scripts/test-server.sh restart DIR           as after a crash: no shutdown
#                                                checkpoint, recovery at start
#
# The server runs as an unprivileged user: the one running this script, or,
# when that is root (as in CI), the system user orvo-pgtest, created here if
# missing. Without "durable" the cluster skips fsync and full-page writes,
# which tests do not need; benchmarks ask for a durable one so that a commit
# costs what it costs on a site's server.
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
command=${1:-}
dir=${2:-}
if [ -z "$command" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|restart DIR [durable]" >&2
  exit 2
fi

owner=$(id -un)
as_owner() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
  owner=orvo-pgtest
  if ! id -u "$owner" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$owner"
  fi
  as_owner() { runuser -u "$owner" -- "$@"; }
fi

case "$command" in
  start)
    mkdir -p "$dir"
    chown "$owner" "$dir"
    chmod 700 "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U orvo -A trust -E UTF8 --no-locale >"$dir/initdb.log"
    printf 'local all +orvo_password scram-sha-256\nlocal all all trust\n' >"$dir/data/pg_hba.conf"
    {
      echo "listen_addresses = ''"
      echo "unix_socket_directories = '$dir'"
      echo "max_connections = 60"
      if [ "${3:-}" != durable ]; then
        echo "fsync = off"
        echo "full_page_writes = off"
        echo "synchronous_commit = off"
      fi
    } >>"$dir/data/postgresql.conf"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null
    "$bin/psql" -q -X "host=$dir port=5432 user=orvo dbname=postgres" -c "create role orvo_password nologin"
    echo "host=$dir port=5432 user=orvo dbname=postgres"
    ;;
  restart)
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m immediate -w -t 60 restart >/dev/null
    ;;
  stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null || true
    fi
    ;;
  *)
    echo "usage: $0 start|stop|restart DIR [durable]" >&2
    exit 2
    ;;
esac
