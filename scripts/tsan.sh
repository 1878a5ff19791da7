#!/usr/bin/env bash
# Builds the core tests with ThreadSanitizer in build-tsan and runs them:
# the tile downloads, the coordinate conversion and the measuring on several
# threads, and everything else that happens to start one. Not part of the
# test suite (a second full build); run it after touching threaded code.
#
#   scripts/tsan.sh [GTEST_FILTER]
set -euo pipefail
cd "$(dirname "$0")/.."
filter=${1:-*}
scripts/setup.sh >/dev/null
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVO_BUILD_GUI=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan --target kuvo_core_tests -j "$(nproc)"
# A report fails the run.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
cd build-tsan
./tests/kuvo_core_tests --gtest_filter="$filter"
