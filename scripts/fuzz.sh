#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each one from its seed corpus in fuzz/corpus/.
#
#   scripts/fuzz.sh                   every target for 25 seconds (the short CI form)
#   scripts/fuzz.sh 600               every target for 600 seconds
#   scripts/fuzz.sh -runs=1000000     every target for one million executions
#   scripts/fuzz.sh 25 kavel_cfg ...  only the targets named
#
# The targets run side by side, KAVEL_FUZZ_PARALLEL at a time (default: all at once; with a
# time limit each gets that much wall time whatever the number of cores); KAVEL_JOBS limits the
# build jobs (default: the number of cores).
#
# New inputs go to build-fuzz/corpus/<target>/, crashes to build-fuzz/artifacts/<target>/.
# A crash input worth keeping goes to fuzz/regressions/<target>/ (replayed by
# fuzz_replay_tests in every build). Exits 1 when any target found a crash.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KAVEL_FUZZ_BUILD:-$root/build-fuzz}
limit=${1:-25}
shift || true
all=(message_file message_body kavel_cfg binkley_cfg areas_bbs command_line lastread tlt_file
     help_file help_source raw_nodelist nodelist_files user_list editor_keys editor_utf8 import quote
     list_lines area_settings crashmail_prefs links
     text terminal_keys macros decrypt
     unicode_text jam_base screen_text)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

case "$limit" in
  -runs=*) budget=("$limit") ;;
  *[!0-9]*|"") echo "usage: $0 [seconds | -runs=N] [target...]" >&2; exit 2 ;;
  *) budget=("-max_total_time=$limit") ;;
esac

"$root/scripts/deps.sh"
# Line tables are all a finding's stack trace needs; full debug information makes the build
# (part of every scripts/test.sh) an eighth slower.
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKAVEL_FUZZ=ON -DKAVEL_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  -DKAVEL_BENCH=OFF >/dev/null
ninja -C "$build" -j "${KAVEL_JOBS:-$(nproc)}" $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Each target writes its own log and exit code.
run_target() {
  local t=$1 work="$build/corpus/$1" artifacts="$build/artifacts/$1/" log="$build/fuzz_$1.log"
  mkdir -p "$work" "$artifacts"
  local rc=0
  "$build/fuzz/fuzz_$t" "${budget[@]}" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$work" "$root/fuzz/corpus/$t" </dev/null >"$log" 2>&1 || rc=$?
  echo $rc >"$build/fuzz_$t.rc"
}
parallel=${KAVEL_FUZZ_PARALLEL:-${#targets[@]}}
echo "fuzzing ${targets[*]} (${budget[*]} each, $parallel at a time)"
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$build/fuzz_$t.rc"
  run_target "$t" &
  running=$((running + 1))
done
wait || true
failed=0
summary=()
for t in "${targets[@]}"; do
  log="$build/fuzz_$t.log"
  rc=$(cat "$build/fuzz_$t.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  if [ $rc -ne 0 ]; then
    failed=1
    summary+=("fuzz_$t: FOUND A FAULT after ${runs:-?} executions (log $log, input in $build/artifacts/$t/)")
    grep -E "ERROR:|runtime error|invariant broken|SUMMARY" "$log" | head -5 || true
  else
    summary+=("fuzz_$t: ${runs:-?} executions in ${secs:-?} s, no finding")
  fi
done
printf '%s\n' "${summary[@]}"
exit $failed
