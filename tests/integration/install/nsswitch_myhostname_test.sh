#!/usr/bin/env bash
# The step of scripts/setup and of the package's postinst that makes the system's resolver
# answer NAME.localhost: "myhostname" goes into the hosts: line of nsswitch.conf, after
# "files", once; other lines and a line that has it stay as they are. On this machine
# (set up by scripts/setup) a site's name then resolves to loopback for every program.
#
#   nsswitch_myhostname_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
T=$(mktemp -d /tmp/halvex-nss.XXXXXX)
trap 'rm -rf "$T"' EXIT
FAILED=0
check() { # description command...
    if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; FAILED=1; fi
}

# before | after
while IFS='|' read -r before after; do
    printf 'passwd:         files\n%s\nnetworks:       files\n' "$before" >"$T/nsswitch.conf"
    HALVEX_NSSWITCH="$T/nsswitch.conf" sh "$SRC/packaging/postinst" configure
    HALVEX_NSSWITCH="$T/nsswitch.conf" sh "$SRC/packaging/postinst" configure # once only
    want=$(printf 'passwd:         files\n%s\nnetworks:       files\n' "$after")
    check "'$before' becomes '$after'" test "$(cat "$T/nsswitch.conf")" = "$want"
done <<'TABLE'
hosts:          files dns|hosts:          files myhostname dns
hosts: files|hosts: files myhostname
hosts: dns files mdns4_minimal [NOTFOUND=return]|hosts: dns files myhostname mdns4_minimal [NOTFOUND=return]
hosts: dns|hosts: dns myhostname
hosts: files myhostname dns|hosts: files myhostname dns
hosts: files mymachines myhostname|hosts: files mymachines myhostname
TABLE

# Without a hosts: line nothing is added.
printf 'passwd: files\n' >"$T/nohosts.conf"
HALVEX_NSSWITCH="$T/nohosts.conf" sh "$SRC/packaging/postinst" configure
check "a file without a hosts: line is left as it is" test "$(cat "$T/nohosts.conf")" = "passwd: files"
# Other maintainer steps change nothing.
printf 'hosts: files dns\n' >"$T/remove.conf"
HALVEX_NSSWITCH="$T/remove.conf" sh "$SRC/packaging/postinst" abort-upgrade
check "only configure edits the file" test "$(cat "$T/remove.conf")" = "hosts: files dns"

# This machine, as scripts/setup left it.
check "myhostname is in this machine's hosts: line" \
    grep -Eq '^hosts:.*[[:space:]]myhostname([[:space:]]|$)' /etc/nsswitch.conf
resolved=$(getent ahostsv4 shop.localhost | awk 'NR == 1 { print $1 }')
check "the system's resolver gives shop.localhost a loopback address (got '$resolved')" \
    test "${resolved%%.*}" = 127
exit $FAILED
