#!/usr/bin/env bash
# Builds Xov and its fetcher xov-get, then either runs Xov on the bundled
# sample index or runs the tests.
#   ./build.sh run    build, then browse examples/00index.txt
#   ./build.sh test   build, then run every test
# Missing Debian packages are installed with apt-get when run as root;
# otherwise the apt-get line to run is printed.
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
case "$mode" in
  run | test) ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

packages=(cmake g++ make pkg-config libncurses-dev libcurl4-openssl-dev libutf8proc-dev)
if [[ $mode == test ]]; then
  # The fetcher's tests run a local FTP and HTTP server (HTTPS with a certificate made by
  # openssl); its benchmark runs curl beside it.
  # The terminal tests run the program inside a real tmux.
  packages+=(libgtest-dev libgmock-dev libvterm-dev ncurses-term groff-base python3 python3-pyftpdlib curl
    openssl tmux)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) == 0 ]]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
if [[ $mode == run ]]; then
  cmake -S . -B build -DXOV_TESTS=OFF -DXOV_BENCH=OFF >/dev/null
  cmake --build build -j "$jobs" --target xov xov-get
  exec ./build/xov examples/00index.txt
else
  cmake -S . -B build -DXOV_TESTS=ON >/dev/null
  cmake --build build -j "$jobs"
  ctest --test-dir build --output-on-failure -j "$jobs"
fi
