#!/usr/bin/env bash
# Builds everything and runs every test, on a fresh Debian 12 machine too: installs what is
# missing (through sudo when not root), checks the formatting and the shell scripts, runs the
# core's tests under the sanitizers, each face's tests (the Linux one under Xvfb and, for its
# threads, under ThreadSanitizer; the Windows one under Wine), the Debian package (built, checked
# by lintian, installed, started and removed) and the benchmarks once.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install-missing.sh
install_missing cmake ninja-build g++ clang-format shellcheck libgtest-dev libgmock-dev \
  libbenchmark-dev

echo "== formatting"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== shell scripts (shellcheck)"
git ls-files -z '*.sh' | xargs -0 shellcheck -x

echo "== core tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug

# Each native face brings its own scripts: packages, builds, tests under Xvfb or Wine, and the
# Debian package of the Linux program. A missing one fails the run: bash cannot open it.
for face in scripts/test-linux-face.sh scripts/test-debian-package.sh scripts/test-windows-face.sh \
  scripts/test-windows-packages.sh; do
  echo "== $face"
  bash "$face"
done

echo "== benchmarks"
cmake --preset release >/dev/null
cmake --build --preset release
build/release/bench/kestrovane_bench --benchmark_min_time=0.05
