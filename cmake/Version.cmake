# The game's name and version for its code: `by_version` adds the generated
# header "brambleyard_version.h". The version itself is set once, in the
# root project(); the package, the AppStream metadata and the manual pages
# take it from the same variables.
configure_file(${CMAKE_CURRENT_LIST_DIR}/brambleyard_version.h.in
               ${CMAKE_BINARY_DIR}/generated/brambleyard_version.h @ONLY)
add_library(by_version INTERFACE)
target_include_directories(by_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
