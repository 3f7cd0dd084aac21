#!/usr/bin/env bash
# scripts/skipped-tests, which ends scripts/test: in CI a test skipped as root counts only
# beside its passed run as nobody in the same run; one without it, or whose run as nobody
# failed, fails the run.
#
#   skipped_tests_report_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=$1
T=$(mktemp -d /tmp/halvex-skips.XXXXXX)
trap 'rm -rf "$T"' EXIT
FAILED=0
check() { # description expected-exit-code report
    local out rc
    out=$(CI=true python3 "$SRC/scripts/skipped-tests" "$3" 2>&1)
    rc=$?
    if [ "$rc" = "$2" ]; then
        echo "ok: $1"
    else
        echo "FAILED: $1 (exit $rc, expected $2)"
        echo "$out"
        FAILED=1
    fi
}
# A report of CTest: the rerun (A: its status and output) and a test skipped as root.
report() { # file rerun-status rerun-output
    cat >"$1" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="t" tests="2">
	<testcase name="Permissions/AsNobody.PermissionCasePasses/Name" status="$2">
		$([ "$2" = fail ] && echo '<failure message="Failed"/>')
		<system-out>$3
</system-out>
	</testcase>
	<testcase name="Suite.Name" status="notrun">
		<skipped message="Skipped"/>
		<system-out>[ SKIPPED ] [skip reason: root] permissions do not bind root
</system-out>
	</testcase>
</testsuite>
XML
}
report "$T/rerun.xml" run "[passed as nobody: Suite.Name]"
report "$T/none.xml" run "[passed as nobody: Suite.Other]"
report "$T/failed.xml" fail "[passed as nobody: Suite.Name]"
if [ "$(id -u)" = 0 ]; then
    check "a root skip beside its passed run as nobody holds" 0 "$T/rerun.xml"
else
    check "a root skip does not hold for another user" 1 "$T/rerun.xml"
fi
check "a root skip without its run as nobody fails the run" 1 "$T/none.xml"
check "a root skip whose run as nobody failed fails the run" 1 "$T/failed.xml"
exit $FAILED
