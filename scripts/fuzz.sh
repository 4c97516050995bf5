#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (ASan + UBSan) and runs each one
# for a bounded time: first over the inputs kept from earlier crashes, then
# over its seed corpus, exploring for PLCMGMT_FUZZ_SECONDS (default 30) seconds.
# Exits non-zero when a target crashes, leaks or exits.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${PLCMGMT_FUZZ_SECONDS:-30}
build=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLCMGMT_FUZZ=ON >/dev/null || exit 1
cmake --build "$build" -j "$(nproc)" >/dev/null || { cmake --build "$build" -j 1; exit 1; }

status=0
passed=0
failed=0
for target in "$build"/fuzz/*_fuzzer; do
  [ -x "$target" ] || continue
  name=$(basename "$target" _fuzzer)
  regressions=fuzz/regressions/$name
  seeds=fuzz/corpus/$name
  work=$(mktemp -d)
  log=$work/log
  [ -d "$seeds" ] && cp -r "$seeds/." "$work/" 2>/dev/null
  ok=1
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$target" -runs=1 "$regressions"/* >"$log" 2>&1 || ok=0
  fi
  if [ $ok -eq 1 ]; then
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" "$work" >"$log" 2>&1 || ok=0
  fi
  if [ $ok -eq 1 ]; then
    echo "fuzz $name: ok ($(grep -o 'Done [0-9]* runs' "$log" | tail -1))"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED"
    tail -40 "$log"
    for crash in "$work"/crash-* "$work"/leak-* "$work"/timeout-*; do
      [ -e "$crash" ] && echo "keep it as a regression input: $crash"
    done
    failed=$((failed + 1))
    status=1
  fi
  [ $ok -eq 1 ] && rm -rf "$work"
done
echo "fuzz targets: $passed ok, $failed failing"
exit $status
