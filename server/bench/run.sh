#!/usr/bin/env bash
# Runs the server load benchmark against both back ends: starts a throw-away
# PostgreSQL cluster for the second (see tests/postgres_cluster.sh).
#   server/bench/run.sh [BUILD_DIR] [benchmark options...]
set -uo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${1:-$HERE/../../build}"
shift || true
. "$HERE/../tests/postgres_cluster.sh"
trap pg_cluster_stop EXIT
if pg_cluster_start; then
  export POCKO_BENCH_POSTGRES_URL="$POCKO_PG_URL"
else
  echo "no PostgreSQL cluster ($PG_CLUSTER_REASON); the PostgreSQL case will report an error" >&2
fi
"$BUILD/server/server_bench" "$@"
