#!/bin/sh
# Shows the generated bin directory: every file in it, dumped.
set -eu
BUILD=${1:-build}
echo "bin directory: $BUILD/bin"
ls -l "$BUILD/bin"
for f in "$BUILD"/bin/*; do
  case "$f" in
    *.dat|*.tri) echo "== $f"; "$BUILD/tools/vobex-dump" "$f" ;;
  esac
done
