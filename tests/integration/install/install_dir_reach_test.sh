#!/usr/bin/env bash
# Where root's install directory goes, and the refusal of a folder that Apache's workers
# (www-data) cannot reach: scripts/run refuses it before building anything and names the
# closed folder; scripts/make-install-dir still makes it, with its warning. Needs root.
#
#   install_dir_reach_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
BUILD=$2
. "$SRC/tests/integration/phpmyadmin/servers.sh"

[ "$(id -u)" = 0 ] || hvx_skip "[skip reason: not root] the folders Apache's workers reach only matter when root starts Apache"
id www-data >/dev/null 2>&1 || hvx_skip "no www-data user"

T=$(mktemp -d /tmp/halvex-reach.XXXXXX)
trap 'rm -rf "$T"' EXIT
chmod 755 "$T"
mkdir -m 0700 "$T/closed" "$T/closed/open-inside"
chmod 755 "$T/closed/open-inside"
mkdir -m 0755 "$T/open"
mkdir -m 0710 "$T/group-www"
chgrp www-data "$T/group-www"
mkdir -m 0711 "$T/pass-only"

# The default: /opt/Halvex5 for root, HALVEX_INSTALL_DIR and the argument before it.
out=$(env -u HALVEX_INSTALL_DIR HOME=/root bash "$SRC/scripts/run" --check)
hvx_check "root's default install directory is /opt/Halvex5 (got $out)" test "$out" = /opt/Halvex5
out=$(HALVEX_INSTALL_DIR="$T/open/env" bash "$SRC/scripts/run" --check)
hvx_check "HALVEX_INSTALL_DIR chooses the folder (got $out)" test "$out" = "$T/open/env"
out=$(HALVEX_INSTALL_DIR="$T/open/env" bash "$SRC/scripts/run" --check "$T/open/arg")
hvx_check "the argument wins over HALVEX_INSTALL_DIR (got $out)" test "$out" = "$T/open/arg"
out=$(cd "$T/open" && bash "$SRC/scripts/run" --check rel)
hvx_check "a relative folder is taken from the caller's folder (got $out)" test "$out" = "$T/open/rel"

#   folder                               verdict  closed folder named
while read -r dir verdict closed; do
    dir=${dir//@/$T}
    closed=${closed//@/$T}
    err=$(bash "$SRC/scripts/run" --check "$dir" 2>&1 >/dev/null)
    rc=$?
    if [ "$verdict" = refused ]; then
        hvx_check "$dir is refused (exit $rc)" test "$rc" = 1
        hvx_check "the refusal names $closed" grep -qF "the folder $closed is closed to www-data" <<<"$err"
    else
        hvx_check "$dir is accepted (exit $rc: $err)" test "$rc" = 0
    fi
done <<'CASES'
/opt/Halvex5                  accepted
@/open/Halvex5                accepted
@/open/new/deeper/Halvex5     accepted
@/pass-only/Halvex5           accepted
@/group-www/Halvex5           accepted
@/closed/Halvex5              refused   @/closed
@/closed/open-inside/Halvex5  refused   @/closed
CASES
# root's home, the folder users meet this in, when it is closed as Debian makes it.
if [ "$(($(stat -c '%a' /root) % 2))" = 0 ]; then
    err=$(bash "$SRC/scripts/run" --check /root/Halvex5 2>&1 >/dev/null)
    hvx_check "/root/Halvex5 is refused, naming /root" grep -qF "the folder /root is closed" <<<"$err"
fi

# scripts/run stops at the check: nothing built, nothing made, exit 1.
start=$SECONDS
HALVEX_BUILD_DIR="$T/no-build" bash "$SRC/scripts/run" "$T/closed/Halvex5" >"$T/run.out" 2>&1
rc=$?
hvx_check "scripts/run refuses the closed folder (exit $rc)" test "$rc" = 1
hvx_check "scripts/run names the closed folder" grep -qF "the folder $T/closed is closed" "$T/run.out"
hvx_check "nothing was made in the closed folder" test ! -e "$T/closed/Halvex5"
hvx_check "nothing was built" test ! -e "$T/no-build"
echo "  (refused in $((SECONDS - start)) s)"

# scripts/make-install-dir makes the directory anyway and warns.
bash "$SRC/scripts/make-install-dir" "$T/closed/Halvex5" --build-dir "$BUILD" \
    --data-cache "$BUILD/test-data-cache" >"$T/make.out" 2>&1
rc=$?
hvx_check "make-install-dir makes the directory in the closed folder (exit $rc)" test "$rc" = 0
hvx_check "make-install-dir warns about the closed folder" \
    grep -qF "warning: $T/closed is closed to other users" "$T/make.out"
hvx_check "the install directory was made" test -x "$T/closed/Halvex5/Server/Apache/Apache"
bash "$SRC/scripts/make-install-dir" "$T/open/Halvex5" --build-dir "$BUILD" \
    --data-cache "$BUILD/test-data-cache" >"$T/make-open.out" 2>&1
hvx_check "no warning for a folder the workers reach" test -z "$(grep warning "$T/make-open.out")"
exit $HVX_FAILED
