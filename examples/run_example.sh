#!/bin/sh
# Builds a small network in a new case on the bundled bin directory, saves it,
# opens it again and prints it; then shows the saved components as stored.
#   run_example.sh BUILD_DIR [PYTHONPATH]
set -eu
BUILD=${1:-build}
HERE=$(dirname "$0")
echo "bin directory $BUILD/bin:"
ls "$BUILD/bin"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PYTHONPATH=${2:-$BUILD/python} /usr/bin/python3 "$HERE/build_network.py" "$BUILD/bin" "$WORK/example.tri"
echo
echo "stored components of $WORK/example.tri:"
"$BUILD/tools/vobex-dump" "$WORK/example.tri" H_COMPONENTS
