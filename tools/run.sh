#!/bin/sh
# Set-up, build and run on a fresh Debian 12 machine (as root, packages are
# installed first; otherwise they must already be there).
#   tools/run.sh example   build the bin directory and run the example
#   tools/run.sh test      build and run every test (normal, sanitizer, fuzz build)
#   tools/run.sh bench     build and run the benchmarks
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-dev python3-pytest pybind11-dev nlohmann-json3-dev"

install_packages() {
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $PACKAGES >/dev/null
  fi
}

# configure DIR [cmake options...]
configure() {
  dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DPython3_EXECUTABLE=/usr/bin/python3 "$@" >/dev/null
}

build() {
  cmake --build "$1" -j "$JOBS"
}

run_ctest() {
  ctest --test-dir "$1" --output-on-failure -j "$JOBS" --timeout 600
}

run_pytest() {
  status=0
  PYTHONPATH="$1/python" /usr/bin/python3 -m pytest -q "$ROOT/tests/python" || status=$?
  # 5: no tests collected yet.
  [ "$status" = 0 ] || [ "$status" = 5 ] || exit "$status"
}

run_fuzz_smoke() {
  configure build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTARNO_BUILD_FUZZ=ON -DTARNO_BUILD_TESTS=OFF -DTARNO_BUILD_BENCH=OFF \
    -DTARNO_BUILD_PYTHON=OFF
  build build-fuzz
  for target in build-fuzz/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    corpus="build-fuzz/corpus/$(basename "$target")"
    mkdir -p "$corpus"
    "$target" -max_total_time=20 -print_final_stats=0 "$corpus" "$ROOT/tests/fuzz/seeds" \
      >/dev/null 2>&1 || { echo "fuzz target $target failed"; exit 1; }
  done
}

case "${1:-}" in
  example)
    install_packages
    configure build
    build build
    sh examples/run_example.sh build
    ;;
  test)
    install_packages
    configure build
    build build
    run_ctest build
    run_pytest build
    configure build-asan -DTARNO_SANITIZE=ON -DTARNO_BUILD_BENCH=OFF
    build build-asan
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan
    run_fuzz_smoke
    echo "all tests passed"
    ;;
  bench)
    install_packages
    configure build -DCMAKE_BUILD_TYPE=Release
    build build
    for b in build/bench/*; do [ -x "$b" ] && "$b"; done
    ;;
  *)
    echo "usage: $0 example|test|bench" >&2
    exit 2
    ;;
esac
