# The browser build (emcmake): the libraries come from BY_WEB_DEPS, built by
# tools/build-web-deps.sh from Debian's sources, and are named by the same
# imported targets the desktop build gets from pkg-config and find_package,
# so the layers' CMakeLists link them unchanged.
#
# Only the game itself is built: tests, benchmarks, fuzz targets and the
# command-line tools are desktop programs.

set(BY_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Libraries built for the web")
if(NOT EXISTS "${BY_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${BY_WEB_DEPS}: run tools/build-web-deps.sh ${CMAKE_BINARY_DIR} first")
endif()

# The project throws and catches exceptions, which emscripten turns off by
# default. Its libc++ has only <experimental/coroutine>; engine/web/compat
# supplies <coroutine> over it.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
# Optimised for size, which a phone downloads; also, emscripten's clang 14
# crashes splitting some of the game's coroutines at -O2 and above.
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/engine/web/compat)

# by_web_library(target INCLUDES dirs... LIBS names...): an imported target
# over static libraries of the prefix; the folders are under its include/.
function(by_web_library target)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(includes "")
  foreach(dir IN LISTS ARG_INCLUDES)
    list(APPEND includes "${BY_WEB_DEPS}/include/${dir}")
  endforeach()
  set(libs "")
  foreach(lib IN LISTS ARG_LIBS)
    if(NOT EXISTS "${BY_WEB_DEPS}/lib/lib${lib}.a")
      message(FATAL_ERROR "${target}: ${BY_WEB_DEPS}/lib/lib${lib}.a is missing")
    endif()
    list(APPEND libs "${BY_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                             INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

by_web_library(PkgConfig::BULLET INCLUDES bullet LIBS BulletDynamics BulletCollision LinearMath)
set(BULLET_INCLUDE_DIRS "${BY_WEB_DEPS}/include/bullet")
by_web_library(PkgConfig::SDL2 INCLUDES SDL2 LIBS SDL2)
by_web_library(PkgConfig::BY_IMGUI INCLUDES imgui LIBS imgui)
by_web_library(SQLite::SQLite3 INCLUDES . LIBS sqlite3)
by_web_library(ZLIB::ZLIB INCLUDES . LIBS z)
by_web_library(PNG::PNG INCLUDES . LIBS png16 z)
by_web_library(pugixml::pugixml INCLUDES . LIBS pugixml)
by_web_library(OpenSSL::Crypto INCLUDES . LIBS crypto)
by_web_library(nlohmann_json::nlohmann_json INCLUDES . LIBS "")
# WebGL 2 is the browser's: no loader library, the GLES 3 headers are emscripten's.
by_web_library(PkgConfig::EPOXY INCLUDES . LIBS "")

# Skips the folders of desktop programs (see above) wherever a layer adds them.
function(add_subdirectory dir)
  get_filename_component(leaf "${dir}" NAME)
  if(leaf MATCHES "^(tests|bench|fuzz|tools)$")
    return()
  endif()
  _add_subdirectory(${ARGV})
endfunction()

# by_web_page(target): links the game for the browser and lays out
# ${CMAKE_BINARY_DIR}/dist: the page, the script, the .wasm and the packed assets,
# the web app manifest, its icons and the offline worker sw.js.
function(by_web_page target)
  set(dist ${CMAKE_BINARY_DIR}/dist)
  file(WRITE ${CMAKE_BINARY_DIR}/web_library_functions.json "[\"\$autoResumeAudioContext\", \"\$dynCall\"]\n")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dist} OUTPUT_NAME brambleyard SUFFIX .js)
  target_link_options(${target} PRIVATE
    -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -lidbfs.js -sEXIT_RUNTIME=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency']"
    # SDL2's Web Audio code calls these helpers of emscripten's, which its port
    # would pull in; a file, since their names start with '$'.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web_library_functions.json"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    # The widget UI's font, at the path the desktop reads it from.
    "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
  set(page ${PROJECT_SOURCE_DIR}/engine/web/page)
  add_custom_command(OUTPUT ${dist}/index.html ${dist}/manifest.json
    COMMAND ${CMAKE_COMMAND} -E copy ${page}/index.html ${page}/manifest.json ${dist}
    DEPENDS ${page}/index.html ${page}/manifest.json VERBATIM)
  # The home screen's icons and the favicon, drawn by the icon tool built for
  # this machine (the tree's compiler makes WebAssembly).
  find_program(BY_HOST_CXX NAMES c++ g++ clang++ PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(icons_tool ${CMAKE_BINARY_DIR}/host/make_icons)
  set(icons ${dist}/icon-32.png ${dist}/icon-192.png ${dist}/icon-512.png ${dist}/icon-maskable-512.png)
  add_custom_command(OUTPUT ${icons}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${BY_HOST_CXX} -std=c++20 -O2 ${PROJECT_SOURCE_DIR}/tools/make_icons.cpp -lpng -o ${icons_tool}
    COMMAND ${icons_tool} --web ${dist}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_icons.cpp
    COMMENT "Drawing the page's icons" VERBATIM)
  add_custom_target(${target}_page ALL DEPENDS ${dist}/index.html ${dist}/manifest.json ${icons})
  # The offline worker, named after the version and the built files' hash:
  # written after everything else, every build (unchanged files keep its bytes).
  add_custom_target(${target}_worker ALL
    COMMAND ${CMAKE_COMMAND} -DDIST=${dist} -DVERSION=${PROJECT_VERSION} -DTEMPLATE=${page}/sw.js
            -P ${PROJECT_SOURCE_DIR}/cmake/WebWorker.cmake
    VERBATIM)
  add_dependencies(${target}_worker ${target} ${target}_page)
endfunction()
