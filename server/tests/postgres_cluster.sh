#!/usr/bin/env bash
# A throw-away PostgreSQL cluster in a temporary directory, for the storage
# tests and the load benchmark. Sourced; defines:
#   pg_cluster_start   starts it and sets POCKO_PG_URL, or returns 1 with the
#                      reason in PG_CLUSTER_REASON
#   pg_cluster_stop    stops it and removes its directory
# The cluster never runs as root: as root it runs as Debian's "postgres"
# system user (made by the postgresql package); otherwise as the caller.
# It listens on a Unix socket in its own directory only, so it meets no other
# cluster on the machine.

pg_cluster_start() {
  PG_CLUSTER_REASON=""
  local bin
  bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
    PG_CLUSTER_REASON="no PostgreSQL server (Debian package postgresql) is installed"
    return 1
  fi
  PG_CLUSTER_BIN="$bin"
  PG_CLUSTER_RUN=()
  PG_CLUSTER_DIR="$(mktemp -d "${TMPDIR:-/tmp}/pocko-pg-XXXXXX")"
  if [ "$(id -u)" = 0 ]; then
    if ! id -u postgres >/dev/null 2>&1; then
      PG_CLUSTER_REASON="running as root and there is no 'postgres' user to run the cluster as"
      return 1
    fi
    chown postgres "$PG_CLUSTER_DIR"
    PG_CLUSTER_RUN=(runuser -u postgres --)
  fi
  if ! "${PG_CLUSTER_RUN[@]}" "$bin/initdb" -D "$PG_CLUSTER_DIR/data" -U pocko --auth=trust -E UTF8 \
      --no-locale --no-sync >"$PG_CLUSTER_DIR/initdb.log" 2>&1; then
    PG_CLUSTER_REASON="initdb failed: $(tail -n 1 "$PG_CLUSTER_DIR/initdb.log")"
    return 1
  fi
  # fsync off: a test cluster that dies loses nothing anyone needs.
  if ! "${PG_CLUSTER_RUN[@]}" "$bin/pg_ctl" -D "$PG_CLUSTER_DIR/data" -l "$PG_CLUSTER_DIR/server.log" -w -t 60 \
      -o "-k $PG_CLUSTER_DIR -c listen_addresses= -p 55432 -c max_connections=300 -c fsync=off" \
      start >/dev/null 2>&1; then
    PG_CLUSTER_REASON="the cluster did not start: $(tail -n 1 "$PG_CLUSTER_DIR/server.log" 2>/dev/null)"
    return 1
  fi
  PG_CLUSTER_STARTED=1
  POCKO_PG_URL="postgresql:///postgres?host=$PG_CLUSTER_DIR&port=55432&user=pocko"
  export POCKO_PG_URL
}

pg_cluster_stop() {
  if [ -n "${PG_CLUSTER_STARTED:-}" ]; then
    "${PG_CLUSTER_RUN[@]}" "$PG_CLUSTER_BIN/pg_ctl" -D "$PG_CLUSTER_DIR/data" -m fast -w stop >/dev/null 2>&1
    PG_CLUSTER_STARTED=""
  fi
  if [ -n "${PG_CLUSTER_DIR:-}" ]; then
    rm -rf "$PG_CLUSTER_DIR"
    PG_CLUSTER_DIR=""
  fi
}
