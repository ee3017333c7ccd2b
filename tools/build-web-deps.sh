#!/usr/bin/env bash
# Builds the libraries the browser build links, from Debian's source packages,
# with emscripten, into BUILD_DIR/deps/prefix. Each library is built once per
# build folder: a stamp file marks it done, so later runs only check stamps.
#
#   tools/build-web-deps.sh BUILD_DIR       (JOBS=N sets the parallel jobs)
#
# The sources come through `apt-get source` with a private deb-src list, state
# and cache under BUILD_DIR/deps/apt, so the machine's apt configuration is
# left as it is.
set -euo pipefail

build_dir=$(realpath -m "${1:?usage: build-web-deps.sh BUILD_DIR}")
jobs=${JOBS:-3}
deps=$build_dir/deps
prefix=$deps/prefix
src=$deps/src
work=$deps/build
mkdir -p "$prefix/include" "$prefix/lib" "$src" "$work" "$deps/stamps"

# emscripten's JavaScript optimiser needs acorn, which Debian keeps here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Optimised, with exceptions (the game throws and catches them) and no threads.
web_cflags="-O2 -fexceptions"
# C++ libraries that never throw go without: emscripten carries exceptions
# through JavaScript, so every call that might unwind past a destructor
# becomes a round trip out of the WebAssembly, which a physics step makes by
# the thousand.
web_noexcept_cflags="-O2"

done_stamp() { [ -f "$deps/stamps/$1" ]; }
mark_done() { touch "$deps/stamps/$1"; }
say() { echo "build-web-deps: $*"; }

# fetch_source PACKAGE: unpacks Debian's source package into $src/PACKAGE and
# prints that folder. A package whose current version is missing from the
# security archive's source pool falls back to the release's version.
apt_dir=$deps/apt
apt_opts=()
fetch_source() {
  local package=$1 unpacked=$src/$1
  if [ ! -d "$unpacked" ]; then
    if [ ${#apt_opts[@]} -eq 0 ]; then
      mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
      local list
      for list in /etc/apt/sources.list.d/*.sources; do
        grep -q '^Types:.*deb' "$list" || continue
        grep -q 'debian' "$list" || continue
        sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt_dir/sources.list.d/$(basename "$list")"
      done
      if [ -f /etc/apt/sources.list ]; then
        grep -E '^deb[[:space:]]' /etc/apt/sources.list | sed 's/^deb[[:space:]]/deb-src /' \
          >"$apt_dir/sources.list.d/main.list" || true
      fi
      apt_opts=(-o "Dir::Etc::sourcelist=/dev/null" -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
      apt-get "${apt_opts[@]}" -qq update >&2
    fi
    local download=$src/.download-$package
    rm -rf "$download" && mkdir -p "$download"
    (cd "$download" && { apt-get "${apt_opts[@]}" -qq source "$package" >/dev/null 2>&1 ||
      apt-get "${apt_opts[@]}" -qq source "$package/bookworm" >/dev/null 2>&1; }) ||
      { say "cannot get the source package $package" >&2; exit 1; }
    local tree
    tree=$(find "$download" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    [ -n "$tree" ] || { say "no source tree in the package $package" >&2; exit 1; }
    mv "$tree" "$unpacked"
    rm -rf "$download"
  fi
  echo "$unpacked"
}

cmake_library() {
  # cmake_library NAME SOURCE_DIR [cmake options...]: configure, build, install,
  # with $flags when set, else $web_cflags.
  local name=$1 source=$2 cflags=${flags:-$web_cflags}
  shift 2
  emcmake cmake -S "$source" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS_RELEASE="$cflags" -DCMAKE_CXX_FLAGS_RELEASE="$cflags" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.configure.log" 2>&1 ||
    { tail -n 30 "$work/$name.configure.log"; exit 1; }
  cmake --build "$work/$name" -j "$jobs" >"$work/$name.build.log" 2>&1 ||
    { tail -n 30 "$work/$name.build.log"; exit 1; }
  cmake --install "$work/$name" >"$work/$name.install.log" 2>&1 ||
    { tail -n 30 "$work/$name.install.log"; exit 1; }
}

# archive NAME OBJECTS...: a static library in the prefix from compiled objects.
archive() {
  local name=$1
  shift
  rm -f "$prefix/lib/lib$name.a"
  emar rcs "$prefix/lib/lib$name.a" "$@"
}

build_zlib() {
  local source
  source=$(fetch_source zlib)
  # Debian's tree lacks the files zlib's CMake project lists for Windows, so the
  # library's C files are compiled directly.
  local out=$work/zlib objects=() file
  mkdir -p "$out"
  for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
    trees uncompr zutil; do
    emcc $web_cflags -DHAVE_UNISTD_H -c "$source/$file.c" -o "$out/$file.o"
    objects+=("$out/$file.o")
  done
  archive z "${objects[@]}"
  cp "$source/zlib.h" "$source/zconf.h" "$prefix/include/"
}

build_libpng() {
  local source
  source=$(fetch_source libpng1.6)
  cmake_library libpng "$source" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
}

build_sdl2() {
  local source
  source=$(fetch_source libsdl2)
  cmake_library sdl2 "$source" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}

build_bullet() {
  local source
  source=$(fetch_source bullet)
  # Single precision, as Debian's default library the desktop build links.
  flags=$web_noexcept_cflags cmake_library bullet "$source" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
}

build_pugixml() {
  local source
  source=$(fetch_source pugixml)
  cmake_library pugixml "$source" -DPUGIXML_BUILD_TESTS=OFF
}

build_sqlite3() {
  local source
  source=$(fetch_source sqlite3)
  # The single-file amalgamation is generated from the source tree by its own
  # (native) build, then compiled for the web: no threads, no loadable extensions.
  local native=$work/sqlite3-native
  mkdir -p "$native"
  if [ ! -f "$native/sqlite3.c" ]; then
    (cd "$native" && "$source/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c >amalgamation.log 2>&1) ||
      { tail -n 30 "$native"/*.log; exit 1; }
  fi
  emcc $web_cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$native/sqlite3.c" -o "$work/sqlite3.o"
  archive sqlite3 "$work/sqlite3.o"
  cp "$native/sqlite3.h" "$prefix/include/"
}

build_imgui() {
  local source
  source=$(fetch_source imgui)
  local out=$work/imgui
  mkdir -p "$out" "$prefix/include/imgui/backends"
  local objects=() file
  # The SDL2 and OpenGL 3 back ends, the latter for OpenGL ES 3 (WebGL 2).
  for file in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
    backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp; do
    local object=$out/$(basename "${file%.cpp}").o
    em++ $web_noexcept_cflags -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 -I"$source" -I"$prefix/include/SDL2" \
      -c "$source/$file" -o "$object" &
    objects+=("$object")
  done
  wait
  archive imgui "${objects[@]}"
  cp "$source"/imgui.h "$source"/imgui_internal.h "$source"/imconfig.h "$source"/imstb_*.h "$prefix/include/imgui/"
  cp "$source"/backends/imgui_impl_sdl.h "$source"/backends/imgui_impl_opengl3.h "$prefix/include/imgui/backends/"
}

build_openssl() {
  local source
  source=$(fetch_source openssl)
  local out=$work/openssl
  # Only libcrypto: the game uses its key derivation, digests and random bytes.
  # Out-of-tree build, generic 32-bit target without assembly, threads,
  # sockets, engines or loadable modules.
  rm -rf "$out" && mkdir -p "$out"
  (cd "$out" && CC=emcc AR=emar RANLIB=emranlib CFLAGS="$web_cflags" "$source/Configure" linux-generic32 \
    --prefix="$prefix" --libdir=lib no-asm no-threads no-shared no-dso no-engine no-sock no-ui-console \
    no-afalgeng no-tests no-async -DOPENSSL_NO_SECURE_MEMORY >configure.log 2>&1) ||
    { tail -n 30 "$out/configure.log"; exit 1; }
  (cd "$out" && make -j "$jobs" build_generated >build.log 2>&1 && make -j "$jobs" libcrypto.a >>build.log 2>&1) ||
    { tail -n 30 "$out/build.log"; exit 1; }
  cp "$out/libcrypto.a" "$prefix/lib/"
  mkdir -p "$prefix/include/openssl"
  cp "$source"/include/openssl/*.h "$prefix/include/openssl/"
  cp "$out"/include/openssl/*.h "$prefix/include/openssl/"
}

build_nlohmann_json() {
  # A header-only library: Debian's headers are the same for every target.
  rm -rf "$prefix/include/nlohmann"
  cp -r /usr/include/nlohmann "$prefix/include/"
}

command -v emcc >/dev/null || { say "emcc is missing (Debian package emscripten)" >&2; exit 1; }

build_one() {
  local library=$1 start
  done_stamp "$library" && return 0
  say "building $library"
  start=$(date +%s)
  "build_$library"
  mark_done "$library"
  say "$library built in $(($(date +%s) - start)) s"
}

# The sources first, one download at a time (apt keeps one lock on its lists).
for package in zlib libpng1.6 libsdl2 bullet pugixml sqlite3 imgui openssl; do fetch_source "$package" >/dev/null; done

# Chains that wait on each other (zlib before libpng, SDL2 before imgui) run
# in order; the chains run side by side, since configuring SDL2 under
# emscripten is one slow check after another and leaves the other cores idle.
chains=("zlib libpng" "sdl2 imgui" "bullet" "openssl" "pugixml sqlite3 nlohmann_json")
pids=()
for chain in "${chains[@]}"; do
  (for library in $chain; do build_one "$library"; done) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ $status -eq 0 ] || { say "a library did not build; see the logs in $work" >&2; exit 1; }
