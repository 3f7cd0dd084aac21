#!/usr/bin/env bash
# scripts/setup, which scripts/test and scripts/run call first: on a machine it has set up
# it recognises every package (also one installed under another name that provides it)
# and does not touch the package manager; a package that is missing is named and only
# then would apt-get run.
#
#   setup_packages_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
T=$(mktemp -d /tmp/halvex-setup.XXXXXX)
trap 'rm -rf "$T"' EXIT
FAILED=0
check() { # description command...
    if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; FAILED=1; fi
}

# apt-get and sudo stand-ins that only note that they were called.
mkdir -p "$T/bin"
for tool in apt-get sudo debconf-set-selections; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$T" >"$T/bin/$tool"
    chmod +x "$T/bin/$tool"
done

out=$(HALVEX_SETUP_DRY_RUN=1 bash "$SRC/scripts/setup")
check "every package is recognised as installed (got: $out)" test "$out" = "missing: "
PATH="$T/bin:$PATH" bash "$SRC/scripts/setup" >"$T/out" 2>&1
check "the package manager is not touched when nothing is missing ($(cat "$T/calls" 2>/dev/null))" \
    test ! -e "$T/calls"

# The same machine without one package: a dpkg-query that leaves qt6-svg-dev out.
cat >"$T/bin/dpkg-query" <<'SH'
#!/bin/sh
/usr/bin/dpkg-query "$@" | grep -v '	qt6-svg-dev	'
SH
chmod +x "$T/bin/dpkg-query"
out=$(PATH="$T/bin:$PATH" HALVEX_SETUP_DRY_RUN=1 bash "$SRC/scripts/setup")
check "a missing package is named (got: $out)" test "$out" = "missing: qt6-svg-dev"
exit $FAILED
