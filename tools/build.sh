#!/usr/bin/env bash
# Sets up a Debian 12 machine for VelmWhois, builds it, and runs it, its tests or its benchmarks.
#   bash tools/build.sh run        build and start the program
#   bash tools/build.sh test       build and run every test
#   bash tools/build.sh sanitize   build with ASan and UBSan and run every test
#   bash tools/build.sh bench      build and run the benchmarks, and the desktop figures on Xvfb
#   bash tools/build.sh format-check   fail on a C++ file that differs from .clang-format
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake make pkgconf clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libbenchmark-dev
  xvfb xauth xdotool x11-utils libx11-dev libxcb1-dev libxtst-dev libxfixes-dev libxdamage-dev fonts-dejavu-core fonts-liberation2 fonts-lohit-deva
  util-linux mount iproute2 dpkg-dev file
  qt6-translations-l10n
  openbox wmctrl dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  orca speech-dispatcher speech-dispatcher-espeak-ng procps
  xfwm4 metacity mutter kwin-x11 kwin-style-breeze icewm fluxbox
  lintian appstream desktop-file-utils man-db debootstrap debian-archive-keyring
  libcurl4-openssl-dev libidn2-dev nlohmann-json3-dev openssl ca-certificates python3
  clang libclang-rt-14-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j"$(nproc)"
}

install_missing
case "${1:-}" in
  run)
    build build
    exec ./build/app/velmwhois ;;
  test)
    build build
    ctest --test-dir build --output-on-failure -j"$(nproc)" ;;
  sanitize)
    build build-sanitize -DVELM_SANITIZE=ON -DVELM_BENCHMARKS=OFF
    # Full stacks on every allocation, so the few leaks of Qt's own that tests/lsan.supp names
    # can be told from ours. The package tests are left to the plain build: a package is not
    # made from a sanitizer build, and the chroot is made once per CI run.
    ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 UBSAN_OPTIONS=print_stacktrace=1 \
      LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
      ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" -E '^package_' ;;
  bench)
    build build-release -DCMAKE_BUILD_TYPE=Release
    for b in build-release/bench/bench_*; do
      if [ -f "$b" ] && [ -x "$b" ]; then
        "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
      fi
    done
    bash bench/desktop.sh build-release ;;
  fuzz)
    # The RDAP rendering under libFuzzer, ASan and UBSan for SECONDS (default 300), from the test
    # answers; only the fuzz target is built, with clang. A finding stops it and is left as a
    # crash-* file in build-fuzz/.
    CXX=clang++ cmake -S . -B build-fuzz -DVELM_FUZZ=ON -DVELM_SANITIZE=ON -DVELM_BENCHMARKS=OFF
    cmake --build build-fuzz -j"$(nproc)" --target fuzz_rdaprender
    mkdir -p build-fuzz/corpus
    cp tests/lookup/rdap/*.json build-fuzz/corpus/
    (cd build-fuzz && UBSAN_OPTIONS=halt_on_error=1 ./tests/fuzz/fuzz_rdaprender \
      -max_total_time="${2:-300}" -max_len=65536 -timeout=10 -rss_limit_mb=4096 corpus) ;;
  format-check)
    # The sources as they stand, whether or not in a git checkout; build trees are left out.
    find . \( -path ./build -o -path './build-*' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
      xargs -0 clang-format --dry-run -Werror ;;
  *)
    echo "usage: bash tools/build.sh run|test|sanitize|bench|fuzz [SECONDS]|format-check" >&2
    exit 2 ;;
esac
