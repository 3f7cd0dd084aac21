#!/usr/bin/env bash
# shellcheck disable=SC2016 # the bash -c programs read their text from $1 on purpose
# What another local user, or a visitor of the public port, learns from an install
# directory's files and its running Apache with PHP:
#   - PHP's sessions folder (phptemp) belongs to the account PHP runs as (www-data when
#     root starts Apache, else the user) and only it may enter; one of an earlier build,
#     open to all (1777), is closed when Apache starts;
#   - what the first run writes keeps the versions to itself: the Server header says
#     "Apache" only, no X-Powered-By, no signature on error pages, and TRACE is refused.
#
#   files_and_modes_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
BUILD=$2
. "$SRC/tests/integration/phpmyadmin/servers.sh"

command -v curl >/dev/null || hvx_skip "curl is not installed"
trap hvx_cleanup EXIT
hvx_make_install || { echo "make-install-dir failed" >&2; exit 1; }
TEMP="$HVX_DIR/phptemp"
if [ "$(id -u)" = 0 ]; then PHP_USER=www-data; else PHP_USER=$(id -un); fi

hvx_check "phptemp is $PHP_USER's alone once made (got $(stat -c '%U %a' "$TEMP"))" \
    test "$(stat -c '%U %a' "$TEMP")" = "$PHP_USER 700"
# The sessions folder of an earlier build: open to every user.
chmod 1777 "$TEMP"
hvx_start_servers || exit 1
hvx_check "Apache's start closed phptemp to others (got $(stat -c '%U %a' "$TEMP"))" \
    test "$(stat -c '%U %a' "$TEMP")" = "$PHP_USER 700"

cat >"$HVX_DIR/htdocs/session-test.php" <<'PHP'
<?php session_start(); $_SESSION['n'] = 1; echo session_id();
PHP
chmod a+r "$HVX_DIR/htdocs/session-test.php"
ID=$(curl -s -m 10 "http://127.0.0.1:$WEB_PORT/session-test.php")
hvx_check "PHP still keeps its sessions in phptemp (id '$ID')" test -n "$ID" -a -f "$TEMP/sess_$ID"
if [ "$(id -u)" = 0 ]; then
    hvx_check "another user cannot list the session ids" \
        bash -c "! setpriv --reuid=65534 --regid=65534 --clear-groups ls '$TEMP' >/dev/null 2>&1"
fi

HEADERS=$(curl -s -m 10 -D - -o /dev/null "http://127.0.0.1:$WEB_PORT/session-test.php" | tr -d '\r')
SERVER=$(sed -n 's/^[Ss]erver: //p' <<<"$HEADERS")
hvx_check "the Server header names no version (got '$SERVER')" test "$SERVER" = Apache
hvx_check "no X-Powered-By header (got: $(grep -i '^x-powered-by' <<<"$HEADERS"))" \
    bash -c '! grep -qi "^x-powered-by" <<<"$1"' _ "$HEADERS"
NOT_FOUND=$(curl -s -m 10 "http://127.0.0.1:$WEB_PORT/no-such-page-here")
hvx_check "an error page carries no server signature" bash -c '! grep -qi "Apache/\|Server at" <<<"$1"' _ "$NOT_FOUND"
TRACE=$(hvx_http_code "http://127.0.0.1:$WEB_PORT/" -X TRACE)
hvx_check "TRACE is refused (got $TRACE)" test "$TRACE" = 405
exit "$HVX_FAILED"
