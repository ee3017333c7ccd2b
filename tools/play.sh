#!/usr/bin/env bash
# Starts the game in a window at the start screen; with no display, runs the
# headless demo. Extra arguments go to the game (e.g. `--scene Demo` for the
# test course).
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
shift || true
exec "$build/bin/brambleyard" --assets "$here/assets" "$@"
