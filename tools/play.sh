#!/usr/bin/env bash
# Starts the game in a window; with no display, runs the headless demo.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
exec "$build/bin/brambleyard" --assets "$here/assets" "${@:2}"
