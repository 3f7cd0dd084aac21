#!/usr/bin/env bash
# The administration pages (/halvex/ and /myadmin/) answer local clients only, while the
# rest of the site stays public. Apache counts the machine's own addresses as local, so
# the remote client lives in a network namespace of this test's own: a veth pair on a
# private /30, deleted afterwards. Needs root (ip netns).
#
#   admin_pages_local_only_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
BUILD=$2
. "$(dirname "$0")/servers.sh"

[ "$(id -u)" = 0 ] || hvx_skip "[skip reason: not root] needs root for a network namespace"
NS="hvx-admin-$$"
HOST_IF="hvxa$$"
PEER_IF="hvxb$$"
# A /30 of 10.77.0.0/16 chosen by the pid, so parallel runs do not meet.
NET="10.77.$((($$ / 64) % 256)).$((($$ % 64) * 4))"
HOST_IP="${NET%.*}.$((${NET##*.} + 1))"
PEER_IP="${NET%.*}.$((${NET##*.} + 2))"

cleanup() {
    ip link del "$HOST_IF" 2>/dev/null
    ip netns del "$NS" 2>/dev/null
    hvx_cleanup
}
trap cleanup EXIT
if ! { ip netns add "$NS" &&
    ip link add "$HOST_IF" type veth peer name "$PEER_IF" &&
    ip link set "$PEER_IF" netns "$NS" &&
    ip addr add "$HOST_IP/30" dev "$HOST_IF" &&
    ip link set "$HOST_IF" up &&
    ip -n "$NS" addr add "$PEER_IP/30" dev "$PEER_IF" &&
    ip -n "$NS" link set "$PEER_IF" up; }; then
    hvx_skip "cannot make a network namespace with a veth pair here"
fi

hvx_make_install || exit 1
hvx_start_servers || exit 1
# The namespace's link may take a moment to carry traffic.
remote() { ip netns exec "$NS" curl -s -o /dev/null -m 10 -w '%{http_code}' "http://$HOST_IP:$WEB_PORT$1"; }
remote_serves_home() { [ "$(remote /)" = 200 ]; }
hvx_wait 20 remote_serves_home || hvx_fail "the client in the namespace never reached the home page"

local_code() { hvx_http_code "http://127.0.0.1:$WEB_PORT$1"; }
#        path                    remote  local
while read -r path want_remote want_local; do
    got_remote=$(remote "$path")
    got_local=$(local_code "$path")
    hvx_check "$path: network client $got_remote (want $want_remote), 127.0.0.1 $got_local (want $want_local)" \
        test "$got_remote/$got_local" = "$want_remote/$want_local"
done <<'CASES'
/                        200 200
/index.html              200 200
/halvex/                 403 200
/halvex/index.php        403 200
/halvex                  403 301
/myadmin/                403 200
/myadmin/index.php       403 200
/myadmin                 403 301
/myadmin//index.php      403 200
/%6dyadmin/              403 200
/myadmin/js/dist/ajax.js  403 200
/myadmin/js/messages.php 403 200
CASES

# Another DocumentRoot (the Apache settings page can choose one) with its own halvex/
# folder: the address stays local-only, the new home page public.
SITE="$HVX_ROOT/site"
mkdir -p "$SITE/halvex"
echo "<p>home elsewhere</p>" >"$SITE/index.html"
echo "<p>admin elsewhere</p>" >"$SITE/halvex/index.html"
chmod -R a+rX "$SITE"
CONF="$HVX_DIR/Server/Apache/conf/httpd.conf"
sed -i -e "s|^DocumentRoot \".*\"\$|DocumentRoot \"$SITE\"|" \
    -e "s|^<Directory \"$HVX_DIR/htdocs\">\$|<Directory \"$SITE\">|" "$CONF"
"$HVX_DIR/Server/Apache/Apache" -k restart >"$HVX_ROOT/restart.out" 2>&1 || cat "$HVX_ROOT/restart.out" >&2
moved() { curl -s -m 5 "http://127.0.0.1:$WEB_PORT/" | grep -q "home elsewhere"; }
hvx_check "Apache serves the other DocumentRoot" hvx_wait 30 moved
while read -r path want_remote want_local; do
    got_remote=$(remote "$path")
    got_local=$(local_code "$path")
    hvx_check "moved root, $path: network client $got_remote (want $want_remote), 127.0.0.1 $got_local (want $want_local)" \
        test "$got_remote/$got_local" = "$want_remote/$want_local"
done <<'CASES'
/                        200 200
/halvex/                 403 200
/halvex/index.html       403 200
/myadmin/                403 200
CASES

# The PHP program's own address does not run an administration page for anyone.
body=$(ip netns exec "$NS" curl -s -m 10 "http://$HOST_IP:$WEB_PORT/PHP4/php-cgi/halvex/index.php")
if grep -q "Halvex 5 administration" <<<"$body"; then
    hvx_fail "/PHP4/php-cgi/halvex/index.php ran the administration page for a network client"
else
    echo "ok: php-cgi called directly does not run the administration page"
fi
exit $HVX_FAILED
