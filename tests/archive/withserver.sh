#!/bin/sh
# withserver.sh PROGRAM [ARGUMENTS...]: runs PROGRAM against a PostgreSQL
# server made for this run alone and thrown away after, its address in
# ORVANDEL_TEST_SERVER and its cluster ("version name", for pg_ctlcluster) in
# ORVANDEL_TEST_CLUSTER. Exits 77 (skipped) when pg_virtualenv is missing.
if ! command -v pg_virtualenv >/dev/null 2>&1; then
    echo "pg_virtualenv is missing (package postgresql-common); the server tests are skipped" >&2
    exit 77
fi
exec pg_virtualenv sh -c '
    port=${PGPORT:-$(psql -XAtc "SHOW port")} || exit 1
    ORVANDEL_TEST_SERVER="postgresql://$PGUSER@${PGHOST:-localhost}:$port/${PGDATABASE:-postgres}"
    ORVANDEL_TEST_CLUSTER=$(pg_lsclusters -h | awk -v port="$port" '"'"'$3 == port { print $1 " " $2 }'"'"')
    export ORVANDEL_TEST_SERVER ORVANDEL_TEST_CLUSTER
    exec "$@"' withserver "$@"
