#!/usr/bin/env bash
# Sets up, builds and starts Kuvo; an optional argument names a file to open.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVO_BUILD_TESTS=OFF >/dev/null
cmake --build build --target kuvo kuvo-cli
exec build/src/app/kuvo "$@"
