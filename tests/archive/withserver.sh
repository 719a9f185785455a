#!/bin/sh
# withserver.sh PROGRAM [ARGUMENTS...]: runs PROGRAM against a PostgreSQL
# server made for this run alone and thrown away after, its address in
# ORVANDEL_TEST_SERVER and its cluster ("version name", for pg_ctlcluster) in
# ORVANDEL_TEST_CLUSTER. Exits 77 (skipped) when pg_virtualenv is missing.
#
# Each run keeps its cluster in a folder of its own (-t, also as root) and
# listens on a port of its own, so several runs can go at once, beside any
# other server on the machine.
if ! command -v pg_virtualenv >/dev/null 2>&1; then
    echo "pg_virtualenv is missing (package postgresql-common); the server tests are skipped" >&2
    exit 77
fi
marks=$(mktemp -d) || exit 1
trap 'rm -rf "$marks"' EXIT
port=$((20000 + $$ % 20000))
tries=0
while :; do
    PGPORT=$port ORVANDEL_STARTED=$marks/started pg_virtualenv -t sh -c '
        : >"$ORVANDEL_STARTED"
        unset ORVANDEL_STARTED
        ORVANDEL_TEST_SERVER="postgresql://$PGUSER@${PGHOST:-localhost}:$PGPORT/${PGDATABASE:-postgres}"
        ORVANDEL_TEST_CLUSTER=$(pg_lsclusters -h | awk -v port="$PGPORT" '"'"'$3 == port { print $1 " " $2 }'"'"')
        export ORVANDEL_TEST_SERVER ORVANDEL_TEST_CLUSTER
        exec "$@"' withserver "$@"
    status=$?
    # A server that did not start (its port taken meanwhile by another
    # program) never ran PROGRAM: the next port is tried.
    tries=$((tries + 1))
    if [ -e "$marks/started" ] || [ "$tries" -ge 5 ]; then
        exit $status
    fi
    port=$((20000 + (port - 20000 + 7919) % 20000))
done
