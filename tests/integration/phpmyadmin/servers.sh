# shellcheck shell=bash disable=SC2034 # HVX_FAILED is read by the tests that source this file
# Shell helpers for tests that run a real install directory's Apache and MariaDB
# (sourced; bash). The caller sets SRC (source tree) and BUILD (build tree).
#
#   hvx_make_install       makes $HVX_DIR (free ports in $WEB_PORT, $DB_PORT), configured
#   hvx_start_servers      starts Apache and MariaDB through the stand-ins, waits for both
#   hvx_cleanup            stops them and ends whatever still runs from $HVX_DIR; removes it
#   hvx_fail MESSAGE       reports a failure (the test ends with status 1 at its end)
#   hvx_wait SECONDS CMD…  polls CMD until it succeeds or the time is up
#
# Tests skip with status 77 (CTest SKIP_RETURN_CODE) when a precondition of the machine
# is missing, and say which.

HVX_FAILED=0
hvx_fail() {
    echo "FAIL: $*" >&2
    HVX_FAILED=1
}
hvx_check() { # description command...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else hvx_fail "$what"; fi
}
# Ends the test as skipped (CTest's SKIP_RETURN_CODE). A reason that scripts/test can
# check starts with "[skip reason: KEY]" (the keys of tests/support/SkipReason.h).
hvx_skip() {
    echo "SKIP: $*"
    exit 77
}
# hvx_free_port VAR: sets VAR to a port that nobody uses now, outside the kernel's range
# for outgoing connections (a request of a test beside could take such a port first), and
# reserved for this shell as the C++ tests reserve theirs (tests/support/TestPorts.h): a
# lock on /tmp/halvex-test-ports/PORT, held on a descriptor of this shell until it ends.
# Call it in this shell, not in $(...), or the reservation ends at once.
hvx_free_port() {
    local low port fd lock
    read -r low _ </proc/sys/net/ipv4/ip_local_port_range || low=32768
    mkdir -p /tmp/halvex-test-ports && chmod 1777 /tmp/halvex-test-ports 2>/dev/null
    for _ in $(seq 200); do
        port=$((10000 + (RANDOM * 32768 + RANDOM) % (low - 10000)))
        python3 -c 'import errno, socket, sys
port = int(sys.argv[1])
socket.socket(socket.AF_INET).bind(("0.0.0.0", port))
try:
    s = socket.socket(socket.AF_INET6)
    s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
    s.bind(("::", port))
except OSError as e:  # without IPv6 only IPv4 decides
    if e.errno not in (errno.EAFNOSUPPORT, errno.EADDRNOTAVAIL):
        raise' "$port" 2>/dev/null || continue
        lock="/tmp/halvex-test-ports/$port"
        : 2>/dev/null >>"$lock"
        # (A redirection on exec itself would stay for the whole shell: hence the braces.)
        { exec {fd}<"$lock"; } 2>/dev/null || { printf -v "$1" %s "$port"; return 0; }
        if flock -n "$fd"; then
            printf -v "$1" %s "$port"
            return 0
        fi
        exec {fd}<&-
    done
    echo "hvx_free_port: no free port found" >&2
    return 1
}
hvx_wait() { # seconds command...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}
hvx_http_code() { # url [curl options...]
    local url=$1
    shift
    curl -s -o /dev/null -m 10 -w '%{http_code}' "$@" "$url"
}
hvx_serves() { [ "$(hvx_http_code "$1")" = 200 ]; } # url
hvx_tcp_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

hvx_make_install() {
    HVX_ROOT=$(mktemp -d /tmp/halvex-test.XXXXXX)
    chmod 755 "$HVX_ROOT" # run as root, Apache's workers (www-data) pass through
    HVX_DIR="$HVX_ROOT/install dir"
    hvx_free_port WEB_PORT
    hvx_free_port DB_PORT
    # HTTPS only for a test that asks for it with a port in HVX_HTTPS_PORT.
    bash "$SRC/scripts/make-install-dir" "$HVX_DIR" --apache-port "$WEB_PORT" --https-port "${HVX_HTTPS_PORT:-0}" \
        --mysql-port "$DB_PORT" --build-dir "$BUILD" --generate \
        --data-cache "$BUILD/test-data-cache" >/dev/null
}

hvx_start_servers() {
    "$HVX_DIR/Server/MySQL/bin/mysqld" --defaults-file="$HVX_DIR/Server/MySQL/my.cnf" \
        >"$HVX_ROOT/mysqld.out" 2>&1 &
    HVX_MYSQLD=$!
    "$HVX_DIR/Server/Apache/Apache" -k start >"$HVX_ROOT/apache.out" 2>&1 &
    HVX_APACHE=$!
    if ! hvx_wait 30 hvx_serves "http://127.0.0.1:$WEB_PORT/"; then
        cat "$HVX_ROOT/apache.out" "$HVX_DIR/Server/Apache/logs/error.log" >&2 2>/dev/null
        echo "Apache did not serve the home page" >&2
        return 1
    fi
    if ! hvx_wait 60 hvx_tcp_open "$DB_PORT"; then
        cat "$HVX_ROOT/mysqld.out" >&2
        echo "MariaDB did not listen on $DB_PORT" >&2
        return 1
    fi
}

# Pids of the processes whose program, command line or working folder names $1.
hvx_pids_using() {
    python3 - "$1" "$$" <<'PY'
import os, sys
path, me = sys.argv[1], sys.argv[2]
for pid in filter(str.isdigit, os.listdir("/proc")):
    if pid in (me, str(os.getpid())):
        continue
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            names = f.read().decode(errors="replace").split("\0")
        for link in ("exe", "cwd"):
            try:
                names.append(os.readlink(f"/proc/{pid}/{link}"))
            except OSError:
                pass
    except OSError:
        continue
    if any(path in n for n in names):
        print(pid)
PY
}
hvx_none_left() { [ -z "$(hvx_pids_using "$1")" ]; } # path

hvx_cleanup() {
    [ -n "${HVX_DIR:-}" ] || return 0
    if [ -n "${HVX_APACHE:-}" ]; then
        "$HVX_DIR/Server/Apache/Apache" -k shutdown >/dev/null 2>&1 || true
    fi
    if [ -n "${HVX_MYSQLD:-}" ]; then
        # SIGTERM to mariadbd itself is its normal shutdown.
        local dbpid
        dbpid=$(cat "$HVX_DIR/Server/MySQL/data/mysqld.pid" 2>/dev/null || true)
        [ -n "$dbpid" ] && kill "$dbpid" 2>/dev/null
        kill "$HVX_MYSQLD" 2>/dev/null || true
    fi
    hvx_wait 20 hvx_none_left "$HVX_DIR" || true
    local pid
    for pid in $(hvx_pids_using "$HVX_DIR"); do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$HVX_ROOT"
}
