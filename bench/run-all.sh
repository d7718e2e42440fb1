#!/usr/bin/env bash
# Runs every benchmark built in the given build folder, then every comparison script.
set -euo pipefail
build=${1:-build/release}
for exe in "$build"/bench/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" --benchmark_min_time=0.2
done
for script in "$(dirname "$0")"/compare-*.sh; do
  [ -f "$script" ] || continue
  echo "== $(basename "$script")"
  bash "$script" "$build"
done
