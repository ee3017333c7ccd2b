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

# archive NAME OBJECTS...: a static library in the prefix from compiled objects.
archive() {
  local name=$1
  shift
  rm -f "$prefix/lib/lib$name.a"
  emar rcs "$prefix/lib/lib$name.a" "$@"
}

# compile_library NAME ROOT COMPILER [FLAGS...] -- FILES...: compiles FILES
# (relative to ROOT) into lib$NAME.a in the prefix, $jobs compiler runs at a
# time; fails when any compile fails. Each run takes up to 8 files of one
# folder, since emcc's start-up costs about as much as compiling a small
# file; its objects land in that folder's twin under $work/NAME, which keeps
# files of the same name in different folders apart.
compile_library() {
  local name=$1 root=$2 out=$work/$1 compiler=()
  shift 2
  while [ "$1" != "--" ]; do
    compiler+=("$1")
    shift
  done
  shift
  local files file folder="" sources=() objects=() running=0 failed=0
  mapfile -t files < <(printf '%s\n' "$@" | sort)
  for file in "${files[@]}" ""; do
    if [ ${#sources[@]} -gt 0 ] && { [ -z "$file" ] || [ "$(dirname "$file")" != "$folder" ] ||
      [ ${#sources[@]} -eq 8 ]; }; then
      if [ $running -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
      fi
      mkdir -p "$out/$folder"
      (cd "$out/$folder" && "${compiler[@]}" -c "${sources[@]}") &
      running=$((running + 1))
      sources=()
    fi
    [ -n "$file" ] || break
    folder=$(dirname "$file")
    sources+=("$root/$file")
    objects+=("$out/${file%.*}.o")
  done
  while [ $running -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  [ $failed -eq 0 ] || { say "$name: a file did not compile" >&2; exit 1; }
  archive "$name" "${objects[@]}"
}

build_zlib() {
  local source
  source=$(fetch_source zlib)
  # Debian's tree lacks the files zlib's CMake project lists for Windows, so the
  # library's C files are compiled directly.
  local files=() file
  for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
    trees uncompr zutil; do
    files+=("$file.c")
  done
  compile_library z "$source" emcc $web_cflags -DHAVE_UNISTD_H -- "${files[@]}"
  cp "$source/zlib.h" "$source/zconf.h" "$prefix/include/"
}

build_libpng() {
  local source
  source=$(fetch_source libpng1.6)
  # Compiled directly, with the default configuration the tree ships (what
  # libpng's CMake project generates, but for the zlib version it records).
  local headers=$prefix/include/libpng16 vernum
  mkdir -p "$headers"
  vernum=$(sed -n 's/^#define ZLIB_VERNUM \(0x[0-9a-fA-F]*\).*/\1/p' "$prefix/include/zlib.h")
  sed "s/^#define PNG_ZLIB_VERNUM .*/#define PNG_ZLIB_VERNUM $vernum/" "$source/scripts/pnglibconf.h.prebuilt" \
    >"$headers/pnglibconf.h"
  cp "$source/png.h" "$source/pngconf.h" "$headers/"
  cp "$headers"/*.h "$prefix/include/"
  compile_library png16 "$source" emcc $web_cflags -I"$headers" -I"$prefix/include" -- png.c pngerror.c \
    pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c \
    pngwrite.c pngwtran.c pngwutil.c
}

build_sdl2() {
  local source
  source=$(fetch_source libsdl2)
  # SDL2's sources compiled directly with the configuration the tree ships for
  # emscripten: CMake's configure would run hundreds of checks, each a slow
  # emcc run, to find out the same. Its headers, with that configuration as
  # SDL_config.h, are installed first, so the library, ImGui and the game
  # all see one configuration.
  local headers=$prefix/include/SDL2 header
  mkdir -p "$headers"
  for header in "$source"/include/*.h; do
    case $(basename "$header") in
    SDL_config*.h) ;;
    *) cp "$header" "$headers/" ;;
    esac
  done
  cp "$source/include/SDL_config_emscripten.h" "$headers/SDL_config.h"
  # The platform-independent parts and the browser's back ends: Web Audio,
  # the canvas and WebGL, the Gamepad API, no threads; dummies where the
  # browser has nothing (haptics, sensors). Each file compiles to nothing
  # unless the configuration enables it.
  local dirs=(. atomic audio cpuinfo dynapi events file haptic hidapi joystick libm locale misc power render
    render/opengles2 render/software sensor stdlib thread timer video video/yuv2rgb
    audio/disk audio/dummy audio/emscripten filesystem/emscripten haptic/dummy joystick/emscripten
    loadso/dlopen locale/emscripten misc/emscripten power/emscripten sensor/dummy thread/generic timer/unix
    video/emscripten)
  local files=() dir file
  for dir in "${dirs[@]}"; do
    for file in "$source/src/$dir"/*.c; do files+=("${file#"$source/"}"); done
  done
  # SDL's own build compiles without strict aliasing, which its code assumes.
  compile_library SDL2 "$source" emcc $web_cflags -fno-strict-aliasing -DSDL_STATIC_LIB -Wno-warn-absolute-paths \
    -I"$headers" -- "${files[@]}"
}

build_bullet() {
  local source
  source=$(fetch_source bullet)
  # Only the three libraries the game links, compiled directly: Bullet's CMake
  # project would configure (slowly, under emscripten) and build the soft
  # bodies and the rest as well. Single precision, as Debian's default
  # library the desktop build links.
  local parts=(LinearMath BulletCollision BulletDynamics) part files
  for part in "${parts[@]}"; do
    mapfile -t files < <(cd "$source/src" && find "$part" -name '*.cpp' | sort)
    compile_library "$part" "$source/src" em++ $web_noexcept_cflags -I"$source/src" -- "${files[@]}"
  done
  local headers=$prefix/include/bullet
  mkdir -p "$headers"
  (cd "$source/src" && find "${parts[@]}" -name '*.h' -exec cp --parents -t "$headers" {} + &&
    cp btBulletCollisionCommon.h btBulletDynamicsCommon.h "$headers/")
}

build_pugixml() {
  local source
  source=$(fetch_source pugixml)
  # One source file, compiled as pugixml's CMake project does but without its
  # -fPIC, which a static WebAssembly link has no use for.
  compile_library pugixml "$source/src" em++ $web_cflags -std=gnu++11 -- pugixml.cpp
  cp "$source/src/pugixml.hpp" "$source/src/pugiconfig.hpp" "$prefix/include/"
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
  mkdir -p "$prefix/include/imgui/backends"
  # The SDL2 and OpenGL 3 back ends, the latter for OpenGL ES 3 (WebGL 2).
  compile_library imgui "$source" em++ $web_noexcept_cflags -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 -I"$source" \
    -I"$prefix/include/SDL2" -- imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
    backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp
  cp "$source"/imgui.h "$source"/imgui_internal.h "$source"/imconfig.h "$source"/imstb_*.h "$prefix/include/imgui/"
  cp "$source"/backends/imgui_impl_sdl.h "$source"/backends/imgui_impl_opengl3.h "$prefix/include/imgui/backends/"
}

build_openssl() {
  local source
  source=$(fetch_source openssl)
  local out=$work/openssl
  # Only libcrypto, and of it what the game uses: PBKDF2 with HMAC-SHA1,
  # SHA-256 digests and random bytes (whose generator runs on AES). The rest
  # is configured out: the other ciphers, digests and public-key algorithms,
  # the message formats and protocols built on them, and the deprecated APIs.
  # Out-of-tree build, generic 32-bit target without assembly, threads,
  # sockets, engines or loadable modules.
  local unused=(no-aria no-bf no-blake2 no-camellia no-cast no-chacha no-des no-idea no-md4 no-mdc2 no-ocb
    no-poly1305 no-rc2 no-rc4 no-rmd160 no-scrypt no-seed no-siphash no-siv no-sm2 no-sm3 no-sm4 no-whirlpool
    no-cmac no-dh no-dsa no-ec no-gost no-srp no-cms no-cmp no-ct no-ocsp no-ts no-rfc3779 no-comp no-legacy
    no-ssl no-tls no-dtls no-psk no-srtp no-nextprotoneg no-deprecated)
  rm -rf "$out" && mkdir -p "$out"
  (cd "$out" && CC=emcc AR=emar RANLIB=emranlib CFLAGS="$web_cflags" "$source/Configure" linux-generic32 \
    --prefix="$prefix" --libdir=lib no-asm no-threads no-shared no-dso no-engine no-sock no-ui-console \
    no-afalgeng no-tests no-async "${unused[@]}" -DOPENSSL_NO_SECURE_MEMORY >configure.log 2>&1) ||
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

# Libraries that wait on others (zlib before libpng, SDL2 before imgui) build
# in order within a chain; the chains run side by side. libcrypto takes the
# longest, with steps that use one core (its configure, its generated
# files), so the other chains run at a lower priority and fill those gaps
# rather than slow it down.
chains=("openssl" "zlib libpng" "sdl2 imgui" "bullet" "pugixml sqlite3 nlohmann_json")
pids=()
for chain in "${chains[@]}"; do
  (
    [ "$chain" = openssl ] || renice -n 10 -p "$BASHPID" >/dev/null
    for library in $chain; do build_one "$library"; done
  ) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ $status -eq 0 ] || { say "a library did not build; see the logs in $work" >&2; exit 1; }
