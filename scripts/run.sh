#!/usr/bin/env bash
# Sets up, builds and starts Kuvo; an optional argument names a file to open,
# without one the example project opens.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVO_BUILD_TESTS=OFF >/dev/null
cmake --build build --target kuvo kuvo-cli kuvo_example
# A first start without a file shows the example project.
if [ $# -eq 0 ]; then
  set -- build/example/Beispiel.prj
fi
exec build/src/app/kuvo "$@"
