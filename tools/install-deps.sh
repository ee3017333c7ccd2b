#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: prints nothing and touches nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git python3
  libbullet-dev
  libsdl2-dev libepoxy-dev
  libimgui-dev
  libsqlite3-dev
  libcurl4-openssl-dev
  libpugixml-dev
  libssl-dev
  libpng-dev zlib1g-dev
  nlohmann-json3-dev
  libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  valgrind  # instruction counts in tests and benchmarks
  fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri mesa-utils
  libmcrypt-dev
  clang libclang-rt-14-dev clang-format
  # Instruction counts for the tests that check how work grows.
  valgrind
  desktop-file-utils appstream groff-base dpkg-dev file lintian
  # The browser build: the compiler, its optimiser's parser, unpacking Debian's
  # source packages of the libraries, SQLite's amalgamation tool, and the
  # headless browser its tests run in.
  emscripten node-acorn tcl chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
