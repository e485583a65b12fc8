#!/bin/sh
# Makes sure the Debian packages the build needs are present: installs the missing ones when
# run as root, names them and stops otherwise.
set -eu

packages="cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libboost-filesystem-dev libboost-system-dev"

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing:$missing"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
else
    echo "These Debian packages are missing:$missing" >&2
    echo "Install them as root (apt-get update && apt-get install$missing), then run this command again." >&2
    exit 1
fi
