#!/bin/sh
# withserver.sh PROGRAM [ARGUMENTS...]: runs PROGRAM against a PostgreSQL
# server made for this run alone and thrown away after, its address in
# ORVANDEL_TEST_SERVER. Exits 77 (skipped) when pg_virtualenv is missing.
if ! command -v pg_virtualenv >/dev/null 2>&1; then
    echo "pg_virtualenv is missing (package postgresql-common); the server tests are skipped" >&2
    exit 77
fi
exec pg_virtualenv sh -c '
    port=${PGPORT:-$(psql -XAtc "SHOW port")} || exit 1
    ORVANDEL_TEST_SERVER="postgresql://$PGUSER@${PGHOST:-localhost}:$port/${PGDATABASE:-postgres}"
    export ORVANDEL_TEST_SERVER
    exec "$@"' withserver "$@"
