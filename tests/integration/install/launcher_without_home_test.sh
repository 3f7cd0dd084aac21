#!/usr/bin/env bash
# shellcheck disable=SC2016 # the bash -c programs read their text from $1 on purpose
# The package's launcher (halvex5) and scripts/run started without HOME (cron, env -i,
# some service managers): they take the home folder from the account, never stop on
# "HOME: parameter not set". Runs the launcher from a copy laid out as the package
# installs it, as this user and, when root, as uid 65534 too.
#
#   launcher_without_home_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
BUILD=$2
. "$SRC/tests/integration/phpmyadmin/servers.sh"

T=$(mktemp -d /tmp/halvex-nohome.XXXXXX)
chmod 755 "$T"
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/usr/bin" "$T/usr/lib/halvex5"
install -m 0755 "$SRC/packaging/halvex5" "$T/usr/bin/halvex5"

# --status on a missing install directory names the directory it looked for: the
# account's home + /Halvex5 (root: /opt/Halvex5, which needs no home).
check_status_without_home() { # description, then the command prefix that switches user
    local what=$1 expected out code
    shift
    local uid
    uid=$("$@" id -u)
    if [ "$uid" = 0 ]; then
        expected=/opt/Halvex5
    else
        expected="$(getent passwd "$uid" | cut -d: -f6)/Halvex5"
    fi
    out=$("$@" env -u HOME -u HALVEX_INSTALL_DIR PATH=/usr/bin:/bin "$T/usr/bin/halvex5" --status 2>&1)
    code=$?
    if [ -e "$expected/Server" ]; then
        echo "note: $expected exists on this machine; only the absence of a HOME error is checked"
        hvx_check "$what: no HOME error" bash -c '! grep -q "HOME" <<<"$1"' _ "$out"
        return
    fi
    hvx_check "$what: no HOME error (got: $out)" bash -c '! grep -qi "parameter not set" <<<"$1"' _ "$out"
    hvx_check "$what: exit 3, no monitor (got $code)" test "$code" = 3
    hvx_check "$what: looked in $expected (got: $out)" grep -qF "no install directory at $expected yet" <<<"$out"
}
check_status_without_home "this user" env
if [ "$(id -u)" = 0 ]; then
    check_status_without_home "uid 65534" setpriv --reuid=65534 --regid=65534 --clear-groups
fi

# scripts/run --check prints the install directory it would use: without HOME, the
# account's home + /Halvex5 (for a normal user; root's default needs no home).
if [ "$(id -u)" = 0 ]; then
    out=$(cd / && setpriv --reuid=65534 --regid=65534 --clear-groups env -u HOME -u HALVEX_INSTALL_DIR \
        PATH=/usr/bin:/bin:/usr/sbin:/sbin bash "$SRC/scripts/run" --check 2>&1)
    expected="$(getent passwd 65534 | cut -d: -f6)/Halvex5"
    hvx_check "scripts/run as uid 65534: no HOME error (got: $out)" bash -c '! grep -qi "parameter not set\|unbound variable" <<<"$1"' _ "$out"
    hvx_check "scripts/run as uid 65534: uses $expected (got: $out)" grep -qF "$expected" <<<"$out"
fi
# The launcher makes a first install directory with scripts/make-install-dir, HOME unset
# as well.
if out=$(env -u HOME PATH=/usr/bin:/bin:/usr/sbin:/sbin bash "$SRC/scripts/make-install-dir" \
    "$T/made" --build-dir "$BUILD" --data-cache "$BUILD/test-data-cache" 2>&1); then
    hvx_check "make-install-dir without HOME made the directory" test -d "$T/made/Server/MySQL/data/mysql"
else
    hvx_fail "make-install-dir without HOME failed: $out"
fi
exit "$HVX_FAILED"
