#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the program's sources with
# the compile commands of build-test, and fails when it warns. Not part of
# the test suite: a run takes a quarter of an hour of one core.
#
#   scripts/tidy.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-tidy-14 >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get install -y --no-install-recommends clang-tidy-14 >/dev/null
fi
[ -f build-test/compile_commands.json ] || scripts/test.sh >/dev/null
files=("$@")
[ ${#files[@]} -gt 0 ] || mapfile -t files < <(git ls-files 'src/*.cpp')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy-14 -p build-test -j "$(nproc)" -quiet "${files[@]/#/$PWD/}" >"$log" 2>&1 || true
if grep -E "(warning|error): .*\[[a-z.-]+\]" "$log" | sort -u; then
    exit 1
fi
echo "clang-tidy: no warnings in ${#files[@]} files"
