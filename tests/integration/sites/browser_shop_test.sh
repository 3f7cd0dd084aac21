#!/usr/bin/env bash
# A real browser on a site: from a fresh install directory (the monitor's first run writes
# the configuration), the folder htdocs/shop is made while the monitor runs, and Debian's
# headless Chromium loads http://shop.localhost:PORT/ (Chromium resolves *.localhost to
# this machine by itself: no hosts file, no DNS). The page's text must be there; the home
# page at 127.0.0.1 lists the site once its script has run. Screenshots of both go to
# BUILD_DIR/screenshots/ (site-shop.png, home-sites.png) for the gallery.
#
#   browser_shop_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
BUILD=$2
. "$SRC/tests/integration/phpmyadmin/servers.sh"

CHROMIUM=$(command -v chromium || true)
[ -n "$CHROMIUM" ] || { echo "FAIL: chromium is not installed (scripts/setup installs it)" >&2; exit 1; }

MONITOR=""
cleanup() {
    if [ -n "$MONITOR" ]; then
        kill -TERM "$MONITOR" 2>/dev/null
        hvx_wait 30 bash -c "! kill -0 $MONITOR 2>/dev/null" || kill -9 "$MONITOR" 2>/dev/null
    fi
    hvx_cleanup
}
trap cleanup EXIT

HVX_ROOT=$(mktemp -d /tmp/halvex-test.XXXXXX)
chmod 755 "$HVX_ROOT"
HVX_DIR="$HVX_ROOT/install dir"
hvx_free_port WEB_PORT
hvx_free_port DB_PORT
# Fresh: no configuration written yet, no Halvex5.ini.
bash "$SRC/scripts/make-install-dir" "$HVX_DIR" --apache-port "$WEB_PORT" --mysql-port "$DB_PORT" \
    --build-dir "$BUILD" --data-cache "$BUILD/test-data-cache" >/dev/null || exit 1
[ ! -e "$HVX_DIR/Halvex5.ini" ] || hvx_fail "the install directory was not fresh"
mkdir -p "$HVX_ROOT/runtime" && chmod 700 "$HVX_ROOT/runtime"
export XDG_RUNTIME_DIR="$HVX_ROOT/runtime" QT_QPA_PLATFORM=offscreen

"$HVX_DIR/Halvex5" --headless --no-autostart >"$HVX_ROOT/monitor.out" 2>&1 &
MONITOR=$!
monitor_says() { grep -q "$1" "$HVX_ROOT/monitor.out"; }
hvx_wait 30 monitor_says "mysql: " || { cat "$HVX_ROOT/monitor.out" >&2; hvx_fail "the monitor did not start"; exit 1; }
"$HVX_DIR/Halvex5" --start apache >/dev/null || { cat "$HVX_ROOT/monitor.out" >&2; hvx_fail "Apache did not start"; exit 1; }

mkdir -p "$HVX_DIR/htdocs/shop"
cat >"$HVX_DIR/htdocs/shop/index.html" <<'HTML'
<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Shop</title></head>
<body style="font-family: sans-serif"><h1>Welcome to the shop</h1>
<p>Served from htdocs/shop as its own site.</p></body></html>
HTML
chmod -R a+rX "$HVX_DIR/htdocs/shop"
URL="http://shop.localhost:$WEB_PORT/"
# The monitor's own answer first (curl resolves *.localhost as the browser does).
site_up() { curl -s -m 5 "$URL" | grep -q "Welcome to the shop"; }
hvx_wait 20 site_up || { cat "$HVX_ROOT/monitor.out" >&2; hvx_fail "$URL never answered with the shop's page"; }

browser() { # output options...
    "$CHROMIUM" --headless=new --no-sandbox --disable-gpu --no-first-run --disable-extensions \
        --user-data-dir="$HVX_ROOT/chromium" --virtual-time-budget=5000 "$@" 2>>"$HVX_ROOT/chromium.log"
}
DOM=$(timeout 120 bash -c "$(declare -f browser); CHROMIUM='$CHROMIUM' HVX_ROOT='$HVX_ROOT' browser --dump-dom '$URL'")
hvx_check "Chromium shows the shop's text at $URL" grep -q "Welcome to the shop" <<<"$DOM"

HOME_DOM=$(timeout 120 bash -c "$(declare -f browser); CHROMIUM='$CHROMIUM' HVX_ROOT='$HVX_ROOT' browser --dump-dom 'http://127.0.0.1:$WEB_PORT/'")
hvx_check "the home page at 127.0.0.1 lists the shop" grep -q "href=\"$URL\"" <<<"$HOME_DOM"

SHOTS="$BUILD/screenshots"
mkdir -p "$SHOTS"
rm -f "$SHOTS/site-shop.png"
(cd "$SHOTS" && timeout 120 bash -c "$(declare -f browser); CHROMIUM='$CHROMIUM' HVX_ROOT='$HVX_ROOT' browser --window-size=800,450 --screenshot='$SHOTS/site-shop.png' '$URL'") >/dev/null
png_made() { [ -s "$SHOTS/site-shop.png" ] && [ "$(head -c 8 "$SHOTS/site-shop.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }
hvx_check "a screenshot of the site was taken ($SHOTS/site-shop.png)" png_made
rm -f "$SHOTS/home-sites.png"
(cd "$SHOTS" && timeout 120 bash -c "$(declare -f browser); CHROMIUM='$CHROMIUM' HVX_ROOT='$HVX_ROOT' browser --window-size=800,450 --screenshot='$SHOTS/home-sites.png' 'http://127.0.0.1:$WEB_PORT/'") >/dev/null
[ -s "$SHOTS/home-sites.png" ] || hvx_fail "no screenshot of the home page ($SHOTS/home-sites.png)"

if [ "$HVX_FAILED" != 0 ]; then
    tail -20 "$HVX_ROOT/chromium.log" >&2
    cat "$HVX_ROOT/monitor.out" >&2
fi
exit "$HVX_FAILED"
