#!/usr/bin/env bash
# phpMyAdmin at /myadmin/ of an install directory's own Apache: signs in as MariaDB's root
# with a cookie, lists the databases and runs a query, and the query reaches this install
# directory's MariaDB (its port and data folder), not any other server of the machine.
#
#   phpmyadmin_signin_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
BUILD=$2
. "$(dirname "$0")/servers.sh"

[ -f /usr/share/phpmyadmin/index.php ] || hvx_skip "Debian's phpmyadmin is not installed (scripts/setup installs it)"
[ -f /etc/phpmyadmin/conf.d/halvex5.php ] || hvx_skip "/etc/phpmyadmin/conf.d/halvex5.php is missing (scripts/setup installs it)"

trap hvx_cleanup EXIT
hvx_make_install || exit 1
# As for a user's own install directory, Apache's workers run as its owner (a normal
# user, here nobody), who may not read Debian's phpMyAdmin secrets.
if [ "$(id -u)" = 0 ]; then chown -R nobody:nogroup "$HVX_DIR"; fi
hvx_start_servers || exit 1

URL="http://127.0.0.1:$WEB_PORT/myadmin/"
JAR="$HVX_ROOT/cookies"
get() { curl -s -m 30 -c "$JAR" -b "$JAR" "$@"; }
field() { # html name -> value of the first hidden input of that name
    printf '%s' "$1" | grep -o "name=\"$2\" value=\"[^\"]*\"" | head -n 1 | sed 's/.*value="//; s/"$//'
}

login=$(get "$URL")
hvx_check "the sign-in page is phpMyAdmin's" grep -q 'name="pma_username"' <<<"$login"
token=$(field "$login" token)
session=$(field "$login" set_session)

# A wrong password is refused and leaves no signed-in session.
bad=$(get -L --data-urlencode pma_username=root --data-urlencode pma_password=wrong \
    --data-urlencode server=1 --data-urlencode "token=$token" \
    --data-urlencode "set_session=$session" "${URL}index.php?route=/")
hvx_check "a wrong password is refused" grep -q "Access denied for user" <<<"$bad"

login=$(get "$URL")
token=$(field "$login" token)
session=$(field "$login" set_session)
code=$(get -o /dev/null -w '%{http_code}' --data-urlencode pma_username=root \
    --data-urlencode pma_password=tamborel --data-urlencode server=1 \
    --data-urlencode "token=$token" --data-urlencode "set_session=$session" "${URL}index.php?route=/")
hvx_check "signing in as root redirects into phpMyAdmin (HTTP $code)" test "$code" = 302
hvx_check "the sign-in sets phpMyAdmin's cookie" grep -q 'pmaAuth-1' "$JAR"

dbs=$(get "${URL}index.php?route=/server/databases")
for db in information_schema mysql performance_schema; do
    hvx_check "database list shows $db" grep -qi "data-filter-row=\"$db\"" <<<"$dbs"
done

# A database of this install directory only, made through phpMyAdmin's SQL page and
# then queried: the answers name this MariaDB's port and data folder.
token=$(field "$dbs" token)
sql() { # query -> phpMyAdmin's JSON answer
    get --data-urlencode "token=$token" --data-urlencode server=1 --data-urlencode ajax_request=true \
        --data-urlencode db=mysql --data-urlencode "sql_query=$1" "${URL}index.php?route=/sql"
}
cells() { # JSON answer -> the result table's cells, one a line
    python3 -c 'import json, re, sys, html
m = json.load(sys.stdin).get("message", "")
body = m[m.find("<tbody"):]
for c in re.findall(r"<td[^>]*class=\"[^\"]*data[^\"]*\"[^>]*>(.*?)</td>", body, re.S):
    print(html.unescape(re.sub("<[^>]+>", "", c)).strip())'
}
sql "CREATE DATABASE halvex_pma_probe" >/dev/null
data="$HVX_DIR/Server/MySQL/data"
answer=$(sql "SELECT @@port, CONCAT('datadir:', TRIM(TRAILING '/' FROM @@datadir) = '$data'), 6*7, CURRENT_USER()" | cells)
while IFS= read -r cell; do echo "  cell: $cell"; done <<<"$answer"
hvx_check "the query ran on this install directory's port" grep -qx "$DB_PORT" <<<"$answer"
hvx_check "the query ran on this install directory's data folder" grep -qx 'datadir:1' <<<"$answer"
hvx_check "the query's result" grep -qx 42 <<<"$answer"
hvx_check "signed in as root" grep -qx 'root@127.0.0.1' <<<"$answer"
dbs=$(get "${URL}index.php?route=/server/databases")
hvx_check "the new database is listed" grep -q 'data-filter-row="HALVEX_PMA_PROBE"' <<<"$dbs"
hvx_check "MariaDB itself holds the new database" test -d "$HVX_DIR/Server/MySQL/data/halvex_pma_probe"

# phpMyAdmin wrote nothing into Apache's error log: no PHP error, no complaint about
# files it may not read.
if grep -F "stderr from" "$HVX_DIR/Server/Apache/logs/error.log" >&2; then
    hvx_fail "phpMyAdmin wrote into Apache's error log"
fi
# The messages script, another of phpMyAdmin's programs, answers through the same way.
hvx_check "phpMyAdmin's messages script answers" \
    grep -q "var Messages" <<<"$(get "${URL}js/messages.php?l=en")"
exit $HVX_FAILED
