# Writes DIST/sw.js from TEMPLATE: the files it keeps for offline play and a
# cache name of the game's VERSION and a hash of those files' bytes, so any
# change to them gives the worker a new cache.
#   cmake -DDIST=... -DVERSION=... -DTEMPLATE=.../sw.js -P WebWorker.cmake
set(files index.html brambleyard.js brambleyard.wasm brambleyard.data manifest.json
          icon-32.png icon-192.png icon-512.png icon-maskable-512.png)
set(hashes "")
set(quoted "")
foreach(name IN LISTS files)
  if(NOT EXISTS "${DIST}/${name}")
    message(FATAL_ERROR "sw.js: ${DIST}/${name} is missing")
  endif()
  file(SHA256 "${DIST}/${name}" hash)
  string(APPEND hashes "${name} ${hash}\n")
  list(APPEND quoted "\"${name}\"")
endforeach()
string(SHA256 all "${hashes}")
string(SUBSTRING "${all}" 0 16 short)
set(BY_CACHE_NAME "brambleyard-${VERSION}-${short}")
list(JOIN quoted ", " BY_CACHED_FILES)
configure_file("${TEMPLATE}" "${DIST}/sw.js" @ONLY)
