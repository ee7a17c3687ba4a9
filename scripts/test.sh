#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test in three parts:
# plain, under AddressSanitizer + UndefinedBehaviorSanitizer, and the
# Windows screen saver under Wine. Every part runs even when an earlier one
# failed; a summary of the parts comes last, and the exit status is 1 when
# any part failed.
#
#   bash scripts/test.sh [--repeat N] [plain] [sanitized] [windows]
#
# Part names choose the parts (default: all three). --repeat N runs each
# chosen part's end-to-end tests (ctest label e2e; all of the Windows ones)
# N times, stopping a test at its first failure, instead of the whole part
# once. Independent test programs run in parallel (ctest -j); a failing
# end-to-end test leaves a screenshot, the window list and the programs'
# output in BUILD/test-artifacts/.
#
# The builds run in the background, at a lower priority than the tests: the
# plain build first (what the tests run), then the sanitized one while the
# plain tests run; the Windows build (Allegro and the saver) alongside, as
# soon as its packages are in, since the end-to-end tests mostly wait on
# their display servers. With the sanitized part, the Windows part runs
# beside it (once the plain tests are done with the plain build's folder,
# which the Windows tests also use), one test program at a time; its
# output is shown whole when it ends, after the sanitized part's. The rest of the plain build (the benchmarks, which no test runs)
# comes last, at the lowest priority, and is checked like a part. The
# packages that only the tests need are installed meanwhile, those of the
# Linux tests first, then those of the Windows build and its tests (the
# cross compiler, NSIS, Wine). A part waits for its own build and its
# packages; a failed build or install shows the end of its output. The
# summary gives each part's time, the CPU time of its tests and of each
# install and build (and when each ended), and the whole run's wall and CPU
# time (user + system, of everything it started), from its first install.
set -uo pipefail
cd "$(dirname "$0")/.."

repeat=0
parts=()
while [ $# -gt 0 ]; do
   case "$1" in
      --repeat) repeat="${2:-}"; shift 2 ;;
      --repeat=*) repeat="${1#--repeat=}"; shift ;;
      plain|sanitized|windows) parts+=("$1"); shift ;;
      *) echo "usage: $0 [--repeat N] [plain] [sanitized] [windows]" >&2; exit 2 ;;
   esac
done
if ! [[ "$repeat" =~ ^[0-9]+$ ]]; then
   echo "$0: --repeat needs a number" >&2
   exit 2
fi
[ ${#parts[@]} -gt 0 ] || parts=(plain sanitized windows)

# What building needs first; the rest (display servers, hosts, Wine, the
# cross compiler) comes in the background while the builds run.
start_all=$SECONDS
bash scripts/install-deps.sh build || exit 1
jobs=$(nproc)
summary=()
rm -rf build/test-artifacts build-asan/test-artifacts

# cpu_seconds FILE:
#  Writes to FILE the CPU time (user + system, whole seconds) of the
#  children of the shell it runs in that have ended: the second line of
#  `times`, which must run in that shell itself (a subshell counts anew).
cpu_seconds() {
   times >"$1.times"
   sed -n 2p "$1.times" | awk '{
      t = 0
      for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); t += a[1] * 60 + a[2] }
      printf "%d\n", t + 0.5 }' >"$1"
   rm -f "$1.times"
}

# ctest_in DIR ARGS...:
#  Runs ctest in DIR, $test_jobs programs at once, once (or --repeat times
#  for the e2e label); the CPU time of the tests in $logs/$part_name.tests.
ctest_in() {
   local dir="$1"
   shift
   local extra=()
   if [ "$repeat" -gt 0 ]; then
      extra=(-L e2e --repeat "until-fail:$repeat")
   fi
   (
      cd "$dir" && ctest --output-on-failure -j "$test_jobs" "$@" "${extra[@]}"
      code=$?
      cpu_seconds "$logs/$part_name.tests"
      exit "$code"
   )
}

# The builds, silent (their output goes to a log, shown when one fails).
# The plain build builds what the tests run (also the Windows tests' Linux
# side when the Windows part runs); the rest of it, the benchmarks, comes
# once the Linux builds have ended.
build_plain() {
   local win=()
   if [[ " ${parts[*]} " == *" windows "* ]]; then
      win=(-DLUMIDAISY_WIN_DIR="$PWD/build-win")
   fi
   cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${win[@]}" &&
   cmake --build build -j "$jobs" --target lumidaisy_tests
}

build_rest() {
   cmake --build build -j "$jobs"
}

build_sanitized() {
   cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIDAISY_SANITIZE=ON -DLUMIDAISY_BENCH=OFF &&
   cmake --build build-asan -j "$jobs"
}

build_deps() {
   bash scripts/install-deps.sh tests
}

build_windeps() {
   bash scripts/install-deps.sh
}

build_windows() {
   bash scripts/build-windows.sh build-win
}

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
declare -A builder

# start_build PART NICENESS [AFTER...]:
#  Runs build_PART in the background at NICENESS, once the builds AFTER
#  have ended (when given), its output in $logs/PART.log, its CPU time in
#  $logs/PART.cpu, when it ended (seconds into the run) in $logs/PART.at
#  and its exit status in $logs/PART.ended.
start_build() {
   local part="$1" niceness="$2"
   shift 2
   local after=("$@")
   (
      for a in "${after[@]}"; do
         while [ ! -e "$logs/$a.ended" ]; do sleep 0.5; done
      done
      renice -n "$niceness" -p "$BASHPID" >/dev/null
      "build_$part" >"$logs/$part.log" 2>&1
      code=$?
      cpu_seconds "$logs/$part.cpu"
      echo $((SECONDS - start_all)) >"$logs/$part.at"
      echo "$code" >"$logs/$part.ended.new"
      mv "$logs/$part.ended.new" "$logs/$part.ended"
      exit "$code"
   ) &
   builder[$part]=$!
}

# wait_build PART:
#  Waits for PART's build (from any shell of this script: a part running
#  beside another too); when it failed, shows the end of its output.
wait_build() {
   while [ ! -s "$logs/$1.ended" ]; do sleep 0.5; done
   if [ "$(cat "$logs/$1.ended")" -ne 0 ]; then
      if [ "$1" = deps ] || [ "$1" = windeps ]; then
         echo "installing the packages failed; the end of its output:"
      else
         echo "the $1 build failed; the end of its output:"
      fi
      tail -n 40 "$logs/$1.log"
      return 1
   fi
}

start_build deps 0
previous=""
for part in "${parts[@]}"; do
   [ -z "${builder[$part]:-}" ] || continue
   case "$part" in
      windows) start_build windeps 0 deps; start_build windows 5 windeps ;;
      *) start_build "$part" 5 $previous; previous="$part" ;;
   esac
done
# The benchmarks build in the plain build's folder once the Linux builds
# have ended.
if [ -n "${builder[plain]:-}" ]; then
   start_build rest 15 $previous
fi

part_plain() {
   wait_build deps &&
   wait_build plain &&
   ctest_in build -LE windows
}

part_sanitized() {
   wait_build deps &&
   wait_build sanitized &&
   ASAN_OPTIONS="abort_on_error=0:detect_leaks=1:halt_on_error=1" \
   LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
   ctest_in build-asan
}

part_windows() {
   wait_build windeps && wait_build windows || return 1
   # The Windows tests' Linux side: built by the plain build when it runs
   # (and builds), else here, in the plain build's folder once no other
   # build runs there.
   if [ -n "${builder[plain]:-}" ]; then
      if wait_build plain >/dev/null; then
         ctest_in build -L windows
         return
      fi
      if [ -n "${builder[rest]:-}" ]; then
         while [ ! -e "$logs/rest.ended" ]; do sleep 0.5; done
      fi
   fi
   cmake -S . -B build -DLUMIDAISY_WIN_DIR="$PWD/build-win" >/dev/null &&
   cmake --build build -j "$jobs" --target test_windows test_windows_monitors test_windows_installer test_windows_owner >/dev/null &&
   ctest_in build -L windows
}

# run_part PART:
#  Runs part_PART under its heading; its summary line in $logs/PART.summary.
#  Fails when the part failed.
run_part() {
   local t0=$SECONDS result code
   part_name="$1"
   echo "== $1"
   "part_$1"
   code=$?
   result=$([ "$code" -eq 0 ] && echo passed || echo FAILED)
   printf '%-10s %-7s %4ds   tests: %ss of CPU\n' "$1" "$result" $((SECONDS - t0)) \
          "$(cat "$logs/$1.tests" 2>/dev/null || echo -)" >"$logs/$1.summary"
   return "$code"
}

# The Windows part runs beside the sanitized one when both run, in that
# order.
beside=""
seen_sanitized=""
for part in "${parts[@]}"; do
   case "$part" in
      sanitized) seen_sanitized=1 ;;
      windows) [ -z "$seen_sanitized" ] || beside=windows ;;
   esac
done
test_jobs=$jobs
failed=0
for part in "${parts[@]}"; do
   if [ "$part" = "$beside" ]; then
      wait "$beside_pid" || failed=1
      cat "$logs/$part.out"
   else
      if [ "$part" = sanitized ] && [ -n "$beside" ]; then
         (test_jobs=1; run_part "$beside") >"$logs/$beside.out" 2>&1 &
         beside_pid=$!
      fi
      run_part "$part" || failed=1
   fi
   summary+=("$(cat "$logs/$part.summary")")
done
if [ -n "${builder[rest]:-}" ]; then
   echo "== benchmarks (the rest of the plain build)"
   t0=$SECONDS
   if wait_build rest; then
      result=passed
   else
      result=FAILED
      failed=1
   fi
   summary+=("$(printf '%-10s %-7s %4ds' benchmarks "$result" $((SECONDS - t0)))")
fi

for b in "${builder[@]}"; do
   wait "$b"   # reaped: their CPU time counts in the whole run's
done
cpu=""
for b in deps windeps plain sanitized windows rest; do
   if [ -f "$logs/$b.cpu" ]; then
      cpu+=" $b $(cat "$logs/$b.cpu")s (ended at $(cat "$logs/$b.at")s),"
   fi
done
cpu_seconds "$logs/all.cpu"
echo "== summary ($((SECONDS - start_all))s, $(cat "$logs/all.cpu")s of CPU)"
printf '%s\n' "${summary[@]}"
echo "installs' and builds' CPU time:${cpu%,}"
for dir in build build-asan; do
   if [ -d "$dir/test-artifacts" ] && [ -n "$(ls -A "$dir/test-artifacts")" ]; then
      echo "artifacts of failed tests: $dir/test-artifacts/"
   fi
done
exit "$failed"
