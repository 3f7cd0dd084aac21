#!/usr/bin/env bash
# scripts/lint, which starts scripts/test: the tree as it is passes (every C++ file
# formatted, every shell script clean, the layers held; clang-format and shellcheck come
# from scripts/setup); scripts/include-graph --check finds a loop between folders and an
# include across the layers, and says where.
#
#   source_checks_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
T=$(mktemp -d /tmp/halvex-lint.XXXXXX)
trap 'rm -rf "$T"' EXIT
FAILED=0
ok() { echo "ok: $1"; }
fail() {
    echo "FAILED: $1"
    FAILED=1
}

if out=$(bash "$SRC/scripts/lint" 2>&1); then
    ok "scripts/lint passes on this tree"
else
    fail "scripts/lint passes on this tree"
    echo "$out"
fi

# A tree of folders: src/<layer>/<folder>/<file>, each file including the given headers.
source_file() { # path include...
    local path=$T/$1
    shift
    mkdir -p "$(dirname "$path")"
    for inc in "$@"; do echo "#include \"$inc\""; done >"$path"
}
graph() { python3 "$SRC/scripts/include-graph" --check --root "$T/src" 2>&1; }

source_file src/core/a/A.h "core/b/B.h"
source_file src/core/b/B.h
source_file src/ui/view/View.cpp "core/a/A.h" "ui/kit/Kit.h"
source_file src/ui/kit/Kit.h
if out=$(graph); then ok "a tree without loops or breaches passes"; else
    fail "a tree without loops or breaches passes"
    echo "$out"
fi

# Each breach: what the tree gets, the line the check must print, then the tree made
# clean again.
expect_breach() { # description expected-line
    local out
    out=$(graph) && fail "$1: the check fails"
    if grep -qF "$2" <<<"$out"; then ok "$1: named"; else fail "$1: named (got: $out)"; fi
}

source_file src/core/b/B.h "core/a/A.h"
expect_breach "a loop core/a -> core/b -> core/a" "include loop between core/a, core/b"
source_file src/core/b/B.h

source_file src/ui/kit/Kit.h "platform/posix/Thing.h"
expect_breach "ui including platform" "src/ui/kit/Kit.h:1: ui includes platform/posix"
source_file src/ui/kit/Kit.h

printf '#include "core/a/A.h"\n#include <QString>\n' >"$T/src/core/b/B.h"
expect_breach "core including Qt" "src/core/b/B.h:2: core includes a Qt header"

exit $FAILED
