#!/usr/bin/env bash
# Runs the server tests' PostgreSQL cases against a cluster of their own,
# started here and stopped after. Exit 77 (reported as skipped, with the
# reason) when no cluster can be started.
#   postgres_storage.sh SERVER_TESTS_BINARY
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/postgres_cluster.sh"
trap pg_cluster_stop EXIT
if ! pg_cluster_start; then
  echo "SKIPPED: $PG_CLUSTER_REASON"
  exit 77
fi
POCKO_TEST_POSTGRES_URL="$POCKO_PG_URL" "$1" --gtest_filter='*Postgres*'
