#!/usr/bin/env bash
# The Debian package on the machine itself, as root: apt-get installs it; a fresh normal
# user runs halvex5, which makes their install directory and starts the servers; a PHP
# page is served and MariaDB answers. Then an upgrade to a newer build renews the
# programs in the install directory and keeps a changed page, a changed setting and the
# data. At the end the package is purged and none of its files is left in /usr. The user
# and the package go whatever happens.
#
#   package_install_test.sh SOURCE_DIR BUILD_DIR
# The package: $HALVEX_PACKAGE_DEB, else SOURCE_DIR/build-package/halvex5_*.deb
# (scripts/package makes it).
set -uo pipefail
SRC=$1
BUILD=$2
. "$SRC/tests/integration/phpmyadmin/servers.sh"

[ "$(id -u)" = 0 ] || hvx_skip "[skip reason: not root] installing a package needs root"
# The monitors run longer than their 20 s version check, and the first run (part of what
# is tested here) writes Halvex5.ini itself, so the internet services' addresses cannot be
# set beforehand: the test runs in a network namespace of its own that has only loopback
# (gone with its last process), where no name outside this machine can be reached.
if [ -z "${HVX_LOOPBACK_ONLY:-}" ]; then
    HVX_LOOPBACK_ONLY=1 exec unshare --net -- bash "$0" "$@"
fi
ip link set lo up || { echo "cannot bring up loopback in the test's network namespace" >&2; exit 1; }
DEB=${HALVEX_PACKAGE_DEB:-$(find "$SRC/build-package" -maxdepth 1 -name 'halvex5_*.deb' 2>/dev/null | sort | head -n 1)}
{ [ -n "$DEB" ] && [ -f "$DEB" ]; } || hvx_skip "no package built: run scripts/package first"
if dpkg-query -W -f='${Status}' halvex5 2>/dev/null | grep -q 'install ok installed'; then
    hvx_skip "halvex5 is already installed on this machine; the test leaves it alone"
fi

export DEBIAN_FRONTEND=noninteractive
USER_NAME="hvxpkg$$"
T=$(mktemp -d /tmp/halvex-package.XXXXXX)
chmod 755 "$T"
hvx_free_port WEB_PORT
hvx_free_port DB_PORT

user_pids() { [ -n "${USER_UID:-}" ] && ps -o pid= -u "$USER_UID" 2>/dev/null | tr -d ' '; }
cleanup() {
    local pid
    for pid in $(user_pids); do kill -TERM "$pid" 2>/dev/null; done
    hvx_wait 15 user_pids_gone || true
    for pid in $(user_pids); do kill -KILL "$pid" 2>/dev/null; done
    # What the user's programs left in /tmp (runtime folder, single-instance lock).
    [ -n "${USER_UID:-}" ] && find /tmp -maxdepth 1 -user "$USER_UID" -exec rm -rf {} + 2>/dev/null
    id "$USER_NAME" >/dev/null 2>&1 && userdel -r "$USER_NAME" >/dev/null 2>&1
    if dpkg-query -W -f='${Status}' halvex5 2>/dev/null | grep -q 'installed'; then
        apt-get purge -y -qq halvex5 >/dev/null 2>&1
    fi
    # scripts/setup installs the same override from the source tree; a purge took it.
    if [ -f "$T/pma-override.php" ] && [ ! -e "$PMA_OVERRIDE" ]; then
        install -m 0644 "$T/pma-override.php" "$PMA_OVERRIDE"
    fi
    rm -rf "$T"
}
trap cleanup EXIT
PMA_OVERRIDE=/etc/phpmyadmin/conf.d/halvex5.php
[ -f "$PMA_OVERRIDE" ] && cp "$PMA_OVERRIDE" "$T/pma-override.php"

as_user() { # command line, run by the test user in their home with a login environment
    runuser -u "$USER_NAME" -- env -i HOME="/home/$USER_NAME" USER="$USER_NAME" \
        PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        HALVEX_APACHE_PORT="$WEB_PORT" HALVEX_MYSQL_PORT="$DB_PORT" bash -c "cd ~ && $1"
}
HEADLESS=0 # set once the package is installed
INST="/home/$USER_NAME/Halvex5"

# Starts Halvex as the user in the background: halvex5 --headless, then waits for both
# servers. A monitor without that mode (a build from before it) only gets its install
# directory made or renewed by the launcher; its window, on Qt's offscreen platform, is
# ended again and the servers are not checked.
start_monitor() {
    if [ "$HEADLESS" = 1 ]; then
        local t0
        t0=$(date +%s%N)
        as_user "exec halvex5 --headless" >>"$T/monitor.out" 2>&1 &
        MONITOR=$!
        admin_page() { curl -s -m 5 "http://127.0.0.1:$WEB_PORT/halvex/" | grep -q "Halvex 5 administration"; }
        hvx_check "a PHP page is served" hvx_wait 90 admin_page
        echo "  (first page served $((($(date +%s%N) - t0) / 1000000)) ms after halvex5 started)"
        hvx_check "MariaDB answers" hvx_wait 60 mariadb_answers
    else
        as_user "exec halvex5" >>"$T/monitor.out" 2>&1 &
        MONITOR=$!
        launcher_done() { cmp -s /usr/lib/halvex5/Halvex5 "$INST/Halvex5"; }
        hvx_check "the launcher made or renewed the install directory" hvx_wait 60 launcher_done
        kill -TERM "$MONITOR" 2>/dev/null
        echo "  (servers not checked: the installed monitor has no --headless mode)"
    fi
}
mariadb_answers() {
    [ "$(MYSQL_PWD=tamborel mariadb -h 127.0.0.1 -P "$DB_PORT" -u root -N -e 'SELECT 6*7' 2>/dev/null)" = 42 ]
}
# Stops the servers (and the headless monitor) gracefully.
stop_monitor() {
    if [ "$HEADLESS" = 1 ]; then
        as_user "halvex5 --stop all" >>"$T/monitor.out" 2>&1
        hvx_check "halvex5 --stop all stops both servers (exit $?)" test "$?" = 0
        # The monitor itself (the background job is only the shell around runuser).
        local pid
        # Only this user's monitor: ps joins -u and -C as "either", so filter by name here.
        for pid in $(ps -o pid=,comm= -u "$USER_UID" | awk '$2 == "Halvex5" || $2 == "Halvex5-monitor" { print $1 }'); do
            kill -TERM "$pid"
        done
        hvx_check "the user's processes end" hvx_wait 60 user_pids_gone
    else
        local pid
        for pid in $(user_pids); do kill -KILL "$pid" 2>/dev/null; done
        hvx_wait 20 user_pids_gone
    fi
}
user_pids_gone() { [ -z "$(user_pids)" ]; }

# --- Install.
apt-get install -y -qq "$DEB" >"$T/apt-install.out" 2>&1
rc=$?
hvx_check "apt-get installs the package (exit $rc)" test "$rc" = 0
[ "$rc" = 0 ] || { cat "$T/apt-install.out" >&2; exit 1; }
# The sites' NAME.localhost names reach every program through the system's resolver.
hvx_check "the package brings libnss-myhostname" dpkg-query -W libnss-myhostname
hvx_check "myhostname stands in the hosts: line of /etc/nsswitch.conf" \
    grep -Eq '^hosts:.*[[:space:]]myhostname([[:space:]]|$)' /etc/nsswitch.conf
dpkg-query -L halvex5 | while read -r f; do [ -f "$f" ] && echo "$f"; done >"$T/files"
for f in /usr/bin/halvex5 /usr/lib/halvex5/Halvex5 /usr/lib/halvex5/Halvex5-monitor /usr/lib/halvex5/HVX_Update \
    /usr/lib/halvex5/make-install-dir /usr/lib/halvex5/adapters/halvex-apache \
    /usr/share/applications/net.halvex.Halvex5.desktop /usr/share/metainfo/net.halvex.Halvex5.metainfo.xml \
    /usr/share/icons/hicolor/16x16/apps/net.halvex.Halvex5.png \
    /usr/share/icons/hicolor/256x256/apps/net.halvex.Halvex5.png \
    /usr/share/icons/hicolor/scalable/apps/net.halvex.Halvex5.svg /usr/share/man/man1/halvex5.1.gz \
    /etc/phpmyadmin/conf.d/halvex5.php; do
    hvx_check "installed: $f" grep -qx "$f" "$T/files"
done
grep -qa -- '--headless' /usr/lib/halvex5/Halvex5 && HEADLESS=1
echo "  (the installed monitor $([ "$HEADLESS" = 1 ] && echo has || echo "has no") --headless mode)"
hvx_check "the program folder is not writable by users" test "$(stat -c '%a %U' /usr/lib/halvex5)" = "755 root"

# --- A fresh user's first start.
useradd -m -s /bin/bash "$USER_NAME" || { hvx_fail "useradd"; exit 1; }
USER_UID=$(id -u "$USER_NAME")
as_user "halvex5 --status" >"$T/status.out" 2>&1
rc=$?
hvx_check "--status before the first start says that nothing runs (exit $rc: $(cat "$T/status.out"))" test "$rc" = 3
hvx_check "--status makes no install directory" test ! -e "$INST"
start_monitor
hvx_check "the install directory was made in the user's home" test -x "$INST/Server/Apache/Apache"
hvx_check "it belongs to the user" test "$(stat -c %U "$INST")" = "$USER_NAME"
if [ "$HEADLESS" = 1 ]; then
    hvx_check "Apache runs as the user" pgrep -x -u "$USER_UID" apache2
fi

# A changed page and setting, and data, all of which an upgrade must keep.
echo "<p>kept by the upgrade $$</p>" >"$T/page.html"
as_user "cp '$T/page.html' '$INST/htdocs/mine.html'"
if [ "$HEADLESS" = 1 ]; then
    MYSQL_PWD=tamborel mariadb -h 127.0.0.1 -P "$DB_PORT" -u root \
        -e "CREATE DATABASE keepme; CREATE TABLE keepme.t (v INT); INSERT INTO keepme.t VALUES (4242);"
    hvx_check "the first run wrote Halvex5.ini" test -f "$INST/Halvex5.ini"
fi
stop_monitor
as_user "printf '\n[Test]\nKEPT=yes-$$\n' >> '$INST/Halvex5.ini'"

# --- Upgrade to a newer build: the same package with a higher version and a changed
# monitor program (one byte more at its end, which ELF programs ignore).
dpkg-deb -R "$DEB" "$T/newer"
sed -i -E 's/^Version: (.*)-([0-9]+)$/Version: \1-9\2/' "$T/newer/DEBIAN/control"
printf '\0' >>"$T/newer/usr/lib/halvex5/Halvex5"
(cd "$T/newer" && find usr -type f -exec md5sum {} + >DEBIAN/md5sums)
dpkg-deb -b --root-owner-group "$T/newer" "$T/halvex5_newer.deb" >/dev/null
apt-get install -y -qq "$T/halvex5_newer.deb" >"$T/apt-upgrade.out" 2>&1
hvx_check "apt-get installs the newer build" test "$?" = 0
start_monitor
hvx_check "the install directory has the new monitor program" cmp -s /usr/lib/halvex5/Halvex5 "$INST/Halvex5"
hvx_check "the changed page is kept" grep -q "kept by the upgrade $$" "$INST/htdocs/mine.html"
hvx_check "the changed setting is kept" grep -q "^KEPT=yes-$$" "$INST/Halvex5.ini"
if [ "$HEADLESS" = 1 ]; then
    hvx_check "the data are kept" test "$(MYSQL_PWD=tamborel mariadb -h 127.0.0.1 -P "$DB_PORT" -u root -N -e 'SELECT v FROM keepme.t')" = 4242
    hvx_check "the kept page is served" hvx_serves "http://127.0.0.1:$WEB_PORT/mine.html"
fi
stop_monitor

# --- Removal leaves no file of the package in /usr.
apt-get purge -y -qq halvex5 >"$T/apt-purge.out" 2>&1
hvx_check "apt-get purges the package" test "$?" = 0
left=$(while read -r f; do [ -e "$f" ] && echo "$f"; done <"$T/files")
hvx_check "no file of the package is left ($left)" test -z "$left"
hvx_check "the program folder is gone" test ! -e /usr/lib/halvex5
hvx_check "the user's install directory is untouched" test -f "$INST/htdocs/mine.html"
echo "--- the monitor printed:"
cat "$T/monitor.out"
exit $HVX_FAILED
