#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests.
#   scripts/test.sh                      plain build, every test
#   scripts/test.sh asan                 AddressSanitizer + UBSan, every test
#   scripts/test.sh tsan                 ThreadSanitizer, the threaded tests only
# Every test has a time limit (ctest's, set where the tests are declared),
# and so has each test program's whole run.  At the end it lists the tests
# that did not run, whatever the outcome: ctest counts a skip as a pass.
set -euo pipefail
cd "$(dirname "$0")/.."

# How long a test program may take run whole, in seconds: several times its
# longest run beside other work on two cores.
whole_limit=1200

# The tests ctest did not run, each with the first line of why, as the test
# said it, from the report ctest wrote to `junit`.
report_skipped() {
    local junit=$1 tests
    [[ -f $junit ]] || return 0
    tests=$(awk '
        /<testcase / {
            name = ""; reason = 0
            if ($0 ~ /status="(notrun|disabled)"/ && match($0, /name="[^"]*"/))
                name = substr($0, RSTART + 6, RLENGTH - 7)
            next
        }
        name == "" { next }
        reason {
            gsub(/&lt;/, "<"); gsub(/&gt;/, ">"); gsub(/&quot;/, "\""); gsub(/&apos;/, "\047"); gsub(/&amp;/, "\\&")
            print "  " name ": " $0; name = ""; next
        }
        /: Skipped$/ { reason = 1; next }
        /<\/testcase>/ { print "  " name; name = "" }
    ' "$junit")
    if [[ -z $tests ]]; then
        echo "No test was skipped."
    else
        echo "Tests that did not run:"
        echo "$tests"
    fi
}

variant=${1:-plain}
# With a desktop input method and its own session bus for the typing tests,
# which the program itself does not need.
bash scripts/setup.sh fcitx5 fcitx5-pinyin fcitx5-frontend-qt6 dbus-daemon wmctrl

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
case "$variant" in
plain)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs"
    rm -f build/ctest.xml
    trap 'report_skipped build/ctest.xml' EXIT
    ctest --test-dir build --output-on-failure -j "$jobs" --output-junit ctest.xml
    # Each test program also runs whole, as a developer runs it by hand:
    # ctest gives every test a process of its own, which hides what one test
    # leaves to the next.  It runs again whole with its tests shuffled, once
    # for each of a few seeds that change from run to run, so that a test
    # leaning on what another left fails here rather than once the order
    # happens to change; the seeds are printed, and a failing order comes
    # back with --gtest_shuffle --gtest_random_seed=SEED.  KT_SHUFFLE_SEEDS
    # names the seeds instead.  A program's shuffled runs follow one another
    # beside its whole run.  A run still going at the limit is ended (by
    # force after a minute's grace).
    seeds=${KT_SHUFFLE_SEEDS:-"$((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1))"}
    echo "Shuffled whole runs with the seeds: $seeds"
    # Runs a test program whole with `args`, bounded, its output in `log`;
    # ends with its status, and says what went wrong in `log`.failed.
    run_whole() {
        local program=$1 what=$2 log=$3 status=0
        shift 3
        timeout --kill-after=60 "$whole_limit" "$program" --gtest_brief=1 "$@" >"$log" 2>&1 || status=$?
        if ((status == 124 || status == 137)); then
            echo "$program ($what): still running after $whole_limit s, ended; what it wrote:" >"$log.failed"
        elif ((status != 0)); then
            echo "$program ($what): failed (status $status); what it wrote:" >"$log.failed"
        fi
        return "$status"
    }
    rm -f build/tests/*.log.failed
    runs=()
    for program in build/tests/*_tests; do
        run_whole "$program" whole "$program.whole.log" &
        runs+=("$!")
        (
            for seed in $seeds; do
                run_whole "$program" "shuffled, seed $seed" "$program.shuffled.log" \
                    --gtest_shuffle --gtest_random_seed="$seed" || exit 1
            done
        ) &
        runs+=("$!")
    done
    failed=0
    for run in "${runs[@]}"; do
        wait "$run" || failed=1
    done
    for report in build/tests/*.log.failed; do
        if [[ -f $report ]]; then
            cat "$report" "${report%.failed}"
        fi
    done
    [ "$failed" = 0 ]
    ;;
asan)
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKT_SANITIZE=address,undefined -DKT_BUILD_BENCH=OFF >/dev/null
    cmake --build build-asan -j "$jobs" --target kt_tests
    rm -f build-asan/ctest.xml
    trap 'report_skipped build-asan/ctest.xml' EXIT
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" --output-junit ctest.xml
    ;;
tsan)
    # The GUI is built too: controls are also driven from worker threads. Qt is not built
    # with TSan, so what its own code does through the sanitizer's interceptors (memory
    # handed between its pooled painting threads) is not reported.
    # Only the sources of the Threaded suites, and what they need, are built.
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKT_SANITIZE=thread -DKT_BUILD_BENCH=OFF \
        -DKT_THREADED_TESTS_ONLY=ON >/dev/null
    cmake --build build-tsan -j "$jobs" --target kt_tests
    rm -f build-tsan/ctest.xml
    trap 'report_skipped build-tsan/ctest.xml' EXIT
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1" \
        ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R Threaded --output-junit ctest.xml
    ;;
*)
    echo "unknown variant: $variant" >&2
    exit 2
    ;;
esac
