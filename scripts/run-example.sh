#!/bin/sh
# Builds the example program in the release configuration and runs it.
set -eu
cd "$(dirname "$0")/.."
sh scripts/ensure-packages.sh
cmake --preset release
cmake --build --preset release --target qxalg_example
./build/release/bin/qxalg_example
