#!/usr/bin/env bash
# What another local user (uid 65534, through setpriv) can do to an install directory's
# MariaDB, table by table:
#   1. signed in over 127.0.0.1 with the default password, it cannot write files outside
#      the server's private file folder (INTO OUTFILE) nor read the system's (LOAD_FILE),
#      and the server it talks to does not run as root: started by root, mariadbd runs as
#      "mysql" (an existing data directory of root's is given to it), or as the install
#      directory's owner when that is a user;
#   2. it cannot keep the server of a deep install directory (socket path too long for
#      the system) from starting by taking its socket's name in /tmp first, and a stale
#      socket of a killed server is replaced.
#
#   other_user_attacks_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
BUILD=$2
. "$SRC/tests/integration/phpmyadmin/servers.sh"

[ "$(id -u)" = 0 ] || hvx_skip "[skip reason: not root] switching to another user needs root"
command -v mariadb >/dev/null || hvx_skip "the MariaDB client (mariadb) is not installed"
id mysql >/dev/null 2>&1 || hvx_skip "there is no account mysql (package mariadb-server)"

OTHER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
THIRD=(setpriv --reuid=65533 --regid=65533 --clear-groups) # yet another user
SOCKET_FOLDERS=()
cleanup_all() {
    hvx_cleanup
    local f
    for f in "${SOCKET_FOLDERS[@]}"; do
        case "$f" in /tmp/?*) rm -rf "$f" ;; esac
    done
}
trap cleanup_all EXIT

# The MariaDB client as another user, over TCP with the well-known root password.
sql_as_other() { # statement
    "${OTHER[@]}" env -i PATH=/usr/bin:/bin HOME=/nonexistent mariadb --no-defaults --protocol=TCP \
        -h 127.0.0.1 -P "$DB_PORT" -uroot -ptamborel -N -B -e "$1" 2>&1
}
server_pid() { cat "$HVX_DIR/Server/MySQL/data/mysqld.pid" 2>/dev/null; }
start_mysqld() { # [user switch...]: the stand-in, as root or as the given user
    "$@" "$HVX_DIR/Server/MySQL/bin/mysqld" --defaults-file="$HVX_DIR/Server/MySQL/my.cnf" \
        >>"$HVX_ROOT/mysqld.out" 2>&1 &
    HVX_MYSQLD=$!
    if ! hvx_wait 60 hvx_tcp_open "$DB_PORT"; then
        cat "$HVX_ROOT/mysqld.out" "$HVX_DIR/Server/MySQL/data/mysqld.err" >&2 2>/dev/null
        return 1
    fi
    hvx_wait 10 test -s "$HVX_DIR/Server/MySQL/data/mysqld.pid"
}
stop_mysqld() { # [signal]
    local pid
    pid=$(server_pid)
    [ -n "$pid" ] && kill "-${1:-TERM}" "$pid" 2>/dev/null
    hvx_wait 30 bash -c "! kill -0 $pid 2>/dev/null"
    wait "$HVX_MYSQLD" 2>/dev/null
    hvx_wait 10 bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$DB_PORT) 2>/dev/null"
}
process_user() { ps -o user= -p "$1" | tr -d ' '; }

echo "== 1. started by root, over 127.0.0.1 as uid 65534 with the default password"
hvx_make_install || { echo "make-install-dir failed" >&2; exit 1; }
# An install directory of an earlier build: its data directory belongs to root, and its
# my.cnf names no file folder and puts temporary files into PHP's phptemp.
chown -R root:root "$HVX_DIR/Server/MySQL/data"
sed -i -e '/^secure-file-priv=/d' -e 's|^tmpdir=.*|tmpdir="'"$HVX_DIR"'/phptemp"|' "$HVX_DIR/Server/MySQL/my.cnf"
rmdir "$HVX_DIR/Server/MySQL/files" "$HVX_DIR/Server/MySQL/tmp"
grep -q "^tmpdir=.*phptemp" "$HVX_DIR/Server/MySQL/my.cnf" || hvx_fail "the test could not make an earlier build's my.cnf"
start_mysqld || hvx_fail "MariaDB did not start from a data directory of root's"
PID=$(server_pid)
hvx_check "mariadbd runs as mysql (got $(process_user "$PID"))" test "$(process_user "$PID")" = mysql
hvx_check "the data directory was given to mysql" test "$(stat -c %U "$HVX_DIR/Server/MySQL/data")" = mysql
hvx_check "the other user signs in (got: $(sql_as_other 'SELECT 1'))" test "$(sql_as_other 'SELECT 1')" = 1
OUT=/tmp/halvex-outfile-$$
rm -f "$OUT"
R=$(sql_as_other "SELECT 'x' INTO OUTFILE '$OUT'")
# Refused by the server (errors 1xxx), not by a failed connection (2xxx).
hvx_check "INTO OUTFILE '$OUT' is refused (got: $R)" bash -c "[ ! -e '$OUT' ] && grep -q 'ERROR 1' <<<\"\$1\"" _ "$R"
rm -f "$OUT"
R=$(sql_as_other "SELECT 'x' INTO OUTFILE '$HVX_DIR/htdocs/x.php'")
hvx_check "INTO OUTFILE into the served pages is refused (got: $R)" \
    bash -c "[ ! -e \"\$2\" ] && grep -q 'ERROR 1' <<<\"\$1\"" _ "$R" "$HVX_DIR/htdocs/x.php"
R=$(sql_as_other "SELECT LOAD_FILE('/etc/passwd') IS NULL")
hvx_check "LOAD_FILE('/etc/passwd') is NULL (got: $R)" test "$R" = 1
FILES="$HVX_DIR/Server/MySQL/files"
R=$(sql_as_other "SELECT @@secure_file_priv")
hvx_check "secure_file_priv is $FILES (got: $R)" test "${R%/}" = "$FILES"
hvx_check "the file folder is mysql's alone (got $(stat -c '%U %a' "$FILES"))" test "$(stat -c '%U %a' "$FILES")" = "mysql 700"
R=$(sql_as_other "SELECT @@tmpdir")
hvx_check "temporary files go to a folder of the server's own (got: $R)" test "${R%/}" = "$HVX_DIR/Server/MySQL/tmp"
hvx_check "which is mysql's alone (got $(stat -c '%U %a' "$HVX_DIR/Server/MySQL/tmp"))" test "$(stat -c '%U %a' "$HVX_DIR/Server/MySQL/tmp")" = "mysql 700"
R=$(sql_as_other "SELECT 'ok' INTO OUTFILE '$FILES/export.txt'")
hvx_check "INTO OUTFILE into the file folder works (got: $R)" test -f "$FILES/export.txt"
stop_mysqld

echo "== 1b. started by root on a user's install directory: runs as that user"
chown -R 65534:65534 "$HVX_ROOT"
start_mysqld || hvx_fail "MariaDB did not start on the user's install directory"
PID=$(server_pid)
hvx_check "mariadbd runs as the directory's owner (got $(process_user "$PID"))" test "$(process_user "$PID")" = "$(id -un 65534)"
stop_mysqld
hvx_cleanup
HVX_MYSQLD=""

echo "== 2. a deep install directory, its socket in /tmp, run by uid 65534"
HVX_ROOT=$(mktemp -d /tmp/halvex-test.XXXXXX)
chmod 755 "$HVX_ROOT"
HVX_DIR="$HVX_ROOT/a-folder-deep-enough-that-the-socket-path-is-too-long-for-the-system/install dir"
hvx_free_port WEB_PORT
hvx_free_port DB_PORT
bash "$SRC/scripts/make-install-dir" "$HVX_DIR" --apache-port "$WEB_PORT" --https-port 0 --mysql-port "$DB_PORT" \
    --build-dir "$BUILD" --generate --data-cache "$BUILD/test-data-cache" >/dev/null || exit 1
chown -R 65534:65534 "$HVX_ROOT"
socket_in_note() { sed -n 's/.*socket path too long for the system; using //p' "$HVX_ROOT/mysqld.out" | tail -n 1; }
start_mysqld "${OTHER[@]}" || hvx_fail "MariaDB of the deep install did not start"
SOCK=$(socket_in_note)
FOLDER=$(dirname "$SOCK")
SOCKET_FOLDERS+=("$FOLDER")
hvx_check "the socket exists ($SOCK)" test -S "$SOCK"
hvx_check "its folder is not /tmp itself" test "$FOLDER" != /tmp
hvx_check "its folder is the server's alone (got $(stat -c '%u %a' "$FOLDER"))" test "$(stat -c '%u %a' "$FOLDER")" = "65534 700"
stop_mysqld

# After a restart of the machine /tmp is empty; another user makes the socket's name (or
# its folder's) first.
if [ "$FOLDER" = /tmp ]; then
    rm -f "$SOCK"
    "${THIRD[@]}" touch "$SOCK"
else
    rm -rf "$FOLDER"
    "${THIRD[@]}" mkdir -m 0777 "$FOLDER"
fi
: >"$HVX_ROOT/mysqld.out"
start_mysqld "${OTHER[@]}" || hvx_fail "another user's file at $SOCK kept MariaDB from starting"
SOCK2=$(socket_in_note)
FOLDER2=$(dirname "$SOCK2")
SOCKET_FOLDERS+=("$FOLDER2")
hvx_check "the new socket exists ($SOCK2)" test -S "$SOCK2"
hvx_check "not in the other user's folder" test "$(stat -c %u "$FOLDER2")" = 65534
hvx_check "its folder is the server's alone (got $(stat -c '%u %a' "$FOLDER2"))" test "$(stat -c '%u %a' "$FOLDER2")" = "65534 700"

# A server killed outright leaves its socket behind: the next start replaces it.
stop_mysqld KILL
hvx_check "the killed server left its socket" test -S "$SOCK2"
: >"$HVX_ROOT/mysqld.out"
start_mysqld "${OTHER[@]}" || hvx_fail "a stale socket kept MariaDB from starting"
hvx_check "the same socket name is used again" test "$(socket_in_note)" = "$SOCK2"
stop_mysqld

# Every name the server would choose taken by another user: it starts all the same.
if [ "$FOLDER" != /tmp ]; then
    rm -rf "$FOLDER" "$FOLDER2"
    for n in "" .1 .2 .3 .4 .5 .6 .7 .8 .9; do
        "${THIRD[@]}" mkdir -m 0777 "$FOLDER$n"
        SOCKET_FOLDERS+=("$FOLDER$n")
    done
    : >"$HVX_ROOT/mysqld.out"
    start_mysqld "${OTHER[@]}" || hvx_fail "another user's folders under every expected name kept MariaDB from starting"
    SOCK2=$(socket_in_note)
    FOLDER2=$(dirname "$SOCK2")
    SOCKET_FOLDERS+=("$FOLDER2")
    hvx_check "a socket of a name of its own exists ($SOCK2)" test -S "$SOCK2"
    hvx_check "its folder is the server's alone (got $(stat -c '%u %a' "$FOLDER2"))" test "$(stat -c '%u %a' "$FOLDER2")" = "65534 700"
    stop_mysqld
fi
exit "$HVX_FAILED"
