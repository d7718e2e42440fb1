#!/usr/bin/env bash
# Worst offset between picture and sound in an export of a 10-minute recording with pauses,
# a cut and a 2x slice: the recording flashes white whenever a beep starts, and the export
# must keep every flash and its beep within one video frame (33.3 ms at 30 fps).
# Runs the synchronisation test of the test build on the longer recording.
#   bench/av-sync.sh [test build folder, default build/test] [seconds, default 600]
set -euo pipefail
build=${1:-build/test}
seconds=${2:-600}
exe="$build/tests/export/export_e2e_tests"
if [ ! -x "$exe" ]; then
  echo "no $exe: build the tests first (make build-test)" >&2
  exit 1
fi
TAVREN_AV_SYNC_SECONDS=$seconds bash "$(dirname "$0")/../scripts/test-env.sh" \
  "$exe" --gtest_filter='AudioVideoSync.*' 2>/dev/null | grep -E "worst offset|OK|FAILED"
