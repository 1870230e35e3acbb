#!/usr/bin/env bash
# Runs every fuzz target for a bounded time (TAMRISK_FUZZ_SECONDS each, default 25,
# so that the eleven targets take about five minutes) with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, starting from its seed corpus in
# tests/fuzz/corpus/NAME. New inputs go to a scratch directory, not into the repository; a crash
# leaves its input in build/fuzz/artifacts/ and fails the run (add it to the corpus as a regression
# case once fixed). Without clang, says so and runs nothing: the seed corpora still run as tests
# through the replay driver of every other build.
#   scripts/fuzz.sh [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${TAMRISK_FUZZ_SECONDS:-25}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found; the corpora run only through the replay tests (fuzz.replay.*)"
  exit 0
fi

scripts/build.sh fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Targets named in tests/fuzz/held_back have an open finding (its input is kept in
  # tests/fuzz/findings/): the default run leaves them out until it is mended; their corpus still
  # replays as a test in every build, and naming them runs them.
  for name in $(ls tests/fuzz/corpus); do
    grep -qx "$name" tests/fuzz/held_back 2>/dev/null || targets+=("$name")
  done
fi
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for name in "${targets[@]}"; do
  program=build/fuzz/tests/fuzz/fuzz_$name
  [ -x "$program" ] || { echo "fuzz: no target $name"; status=1; continue; }
  mkdir -p "$work/$name"
  echo "== fuzz $name for ${seconds}s"
  if ASAN_OPTIONS=halt_on_error=1:detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=12000 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
        "$work/$name" "tests/fuzz/corpus/$name" >"$work/$name.log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+ *DONE' "$work/$name.log" | sed 's/^/  /'
  else
    status=1
    tail -n 60 "$work/$name.log"
    echo "fuzz: $name FAILED; its input is in $artifacts/"
  fi
done
exit $status
