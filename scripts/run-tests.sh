#!/bin/sh
# Builds every test once with the address and undefined-behaviour sanitizers (optimised) and
# runs them all.
set -eu
cd "$(dirname "$0")/.."
sh scripts/ensure-packages.sh
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize
