#!/usr/bin/env bash
# scripts/run on a machine without a display, as a user runs it: it prints the addresses
# and the MariaDB account, the monitor runs headless in the foreground and starts both
# servers, a PHP page is served and MariaDB answers; Ctrl-C (SIGINT to the terminal's
# process group) stops the servers gracefully and leaves no process behind.
#
#   run_headless_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
BUILD=$2
. "$SRC/tests/integration/phpmyadmin/servers.sh"

grep -qa -- '--headless' "$BUILD/bin/Halvex5" 2>/dev/null ||
    hvx_skip "this build's Halvex5 has no --headless mode yet"

RUN_PID=""
cleanup() {
    [ -n "$RUN_PID" ] && kill -KILL -- "-$RUN_PID" 2>/dev/null
    hvx_cleanup
}
trap cleanup EXIT
hvx_free_port HVX_HTTPS_PORT
hvx_make_install || exit 1
HVX_MYSQLD=started-by-the-monitor # so that hvx_cleanup stops whatever is left
HVX_APACHE=started-by-the-monitor
mkdir -p "$HVX_ROOT/home"
# The monitor lives longer than its 20 s version check: the internet services' addresses
# point at a closed loopback port, so no name outside this machine is reached. (What the
# first run would seed comes with them; the configuration files are generated already.)
CLOSED="http://127.0.0.1:9"
printf '%s\n' '[Halvex]' 'LANG=LANG_EN' 'PASSWORD=tamborel' \
    "UPDATE_URL=$CLOSED" "HALVEXNET_URL=$CLOSED" "DNIP_URL=$CLOSED" \
    '[MYSQL]' 'MYSQL_ROOT_PASS=tamborel' >"$HVX_DIR/Halvex5.ini"

# A session of its own, as a terminal gives one: Ctrl-C reaches the whole group.
OUT="$HVX_ROOT/run.out"
setsid env -u DISPLAY -u WAYLAND_DISPLAY HOME="$HVX_ROOT/home" XDG_CONFIG_HOME="$HVX_ROOT/home/.config" \
    HALVEX_BUILD_DIR="$BUILD" bash "$SRC/scripts/run" "$HVX_DIR" >"$OUT" 2>&1 </dev/null &
RUN_PID=$!

WEB="http://127.0.0.1:$WEB_PORT"
printed() { grep -qF -- "$1" "$OUT"; }
hvx_wait 120 printed "phpMyAdmin:  $WEB/myadmin/" || { cat "$OUT" >&2; hvx_fail "no addresses printed"; exit 1; }
hvx_check "the home page address is printed" printed "Home page:   $WEB/"
hvx_check "the HTTPS address is printed" printed "HTTPS:       https://localhost:$HVX_HTTPS_PORT/"
# Served with a certificate of the authority made in this user's home on first use.
https_page_served() {
    curl -s -m 5 --cacert "$HVX_ROOT/home/.local/share/halvex5/authority/ca.pem" \
        "https://localhost:$HVX_HTTPS_PORT/" | grep -q "<h1>Halvex 5</h1>"
}
hvx_check "the home page is served over HTTPS" hvx_wait 60 https_page_served
hvx_check "the MariaDB account is printed" printed "port $DB_PORT, user root, password \"tamborel\""
hvx_check "the default password comes with the command that changes it" \
    printed "still the default: change it with $HVX_DIR/Halvex5 --mysql-password"

admin_page_served() { curl -s -m 5 "$WEB/halvex/" | grep -q "Halvex 5 administration"; }
hvx_check "a PHP page is served" hvx_wait 60 admin_page_served
hvx_check "MariaDB answers" hvx_wait 60 hvx_tcp_open "$DB_PORT"
hvx_check "the monitor prints the state changes" hvx_wait 30 printed "apache: Running on $WEB/"
hvx_check "the monitor prints MariaDB running" hvx_wait 30 printed "mysql: Running"

said_once() { [ "$(grep -cF -- "root password is still the default one; change it with 'Halvex5 --mysql-password'" "$OUT")" = 1 ]; }
hvx_check "the headless monitor says once that the default password is in use" said_once

kill -INT -- "-$RUN_PID"
run_ended() { ! kill -0 "$RUN_PID" 2>/dev/null; }
hvx_check "Ctrl-C ends scripts/run" hvx_wait 60 run_ended
hvx_check "no process of the install directory is left" hvx_wait 30 hvx_none_left "$HVX_DIR"
hvx_pids_using "$HVX_DIR" | while read -r pid; do ps -o pid,args -p "$pid" >&2; done
hvx_check "MariaDB shut down normally" grep -q "Shutdown complete" "$HVX_DIR/Server/MySQL/data/mysqld.err"
echo "--- scripts/run printed:"
cat "$OUT"
exit $HVX_FAILED
