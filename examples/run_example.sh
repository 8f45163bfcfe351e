#!/bin/sh
# Builds a small network in a new case on the bundled bin directory, saves it,
# opens it again and prints it, runs both computations and the engine on it,
# and compares what it printed with build_network.out; then shows the saved
# components as stored.
#   run_example.sh BUILD_DIR [PYTHONPATH]
set -eu
BUILD=${1:-build}
HERE=$(dirname "$0")
echo "bin directory $BUILD/bin:"
ls "$BUILD/bin"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PYTHONPATH=${2:-$BUILD/python} /usr/bin/python3 "$HERE/build_network.py" "$BUILD/bin" \
  "$WORK/example.tri" > "$WORK/printed"
cat "$WORK/printed"
# The case path is the one part that changes from run to run.
sed "s|$WORK/|WORK/|g" "$WORK/printed" | diff -u "$HERE/build_network.out" -
echo
echo "stored components of $WORK/example.tri:"
"$BUILD/tools/vobex-dump" "$WORK/example.tri" H_COMPONENTS
