#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests.
#   scripts/test.sh                      plain build, every test
#   scripts/test.sh asan                 AddressSanitizer + UBSan, every test
#   scripts/test.sh tsan                 ThreadSanitizer, the threaded tests only
set -euo pipefail
cd "$(dirname "$0")/.."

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
    ctest --test-dir build --output-on-failure -j "$jobs"
    # Each test program also runs whole, as a developer runs it by hand:
    # ctest gives every test a process of its own, which hides what one test
    # leaves to the next.
    whole=()
    for program in build/tests/*_tests; do
        "$program" --gtest_brief=1 >"$program.whole.log" 2>&1 &
        whole+=("$!:$program")
    done
    failed=0
    for run in "${whole[@]}"; do
        if ! wait "${run%%:*}"; then
            cat "${run#*:}.whole.log"
            failed=1
        fi
    done
    [ "$failed" = 0 ]
    ;;
asan)
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKT_SANITIZE=address,undefined -DKT_BUILD_BENCH=OFF >/dev/null
    cmake --build build-asan -j "$jobs" --target kt_tests
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs"
    ;;
tsan)
    # The GUI is built too: controls are also driven from worker threads. Qt is not built
    # with TSan, so what its own code does through the sanitizer's interceptors (memory
    # handed between its pooled painting threads) is not reported.
    # Only the sources of the Threaded suites, and what they need, are built.
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKT_SANITIZE=thread -DKT_BUILD_BENCH=OFF \
        -DKT_THREADED_TESTS_ONLY=ON >/dev/null
    cmake --build build-tsan -j "$jobs" --target kt_tests
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1" \
        ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R Threaded
    ;;
*)
    echo "unknown variant: $variant" >&2
    exit 2
    ;;
esac
