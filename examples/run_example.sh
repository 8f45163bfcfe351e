#!/bin/sh
# Builds a small network in a new case on the bundled bin directory, saves it,
# opens it again and prints it; then shows the saved components as stored.
set -eu
BUILD=${1:-build}
echo "bin directory $BUILD/bin:"
ls "$BUILD/bin"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/examples/build_network" "$BUILD/bin" "$WORK/example.tri"
echo
echo "stored components of $WORK/example.tri:"
"$BUILD/tools/vobex-dump" "$WORK/example.tri" H_COMPONENTS
