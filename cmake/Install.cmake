# Install rules: `cmake --install BUILD --prefix P` lays the game out as a Linux
# desktop expects it, under any prefix:
#
#   P/bin/                           the game and its two tools
#   P/share/brambleyard/             the assets, found from the game's own location
#   P/share/applications/            the desktop entry (the menu)
#   P/share/icons/hicolor/           the icon, drawn at build time by tools/make_icons.cpp
#   P/share/metainfo/                the AppStream metadata
#   P/share/man/man6, man1           the manual pages, compressed
#   P/share/doc/brambleyard/         copyright and changelog
#
# The versioned files are made from the templates in dist/ with the project's
# version. Saved data is never installed: it lives in the player's XDG data folder.
if(NOT TARGET brambleyard)
  return()
endif()
include(GNUInstallDirs)

set(BY_APP_ID com.brambleyard.heavyparking)
set(BY_DIST_SOURCE ${PROJECT_SOURCE_DIR}/dist)
set(BY_DIST_BUILD ${CMAKE_BINARY_DIR}/dist)
set(BY_ICON_SIZES 32 48 64 128 256 512)
set(BY_MAN_PAGES brambleyard.6 brambleyard-cipher.1 brambleyard-publisher.1)
find_program(BY_GZIP gzip REQUIRED)

# The icon, as the hicolor folder tree: scalable/apps/ID.svg and NxN/apps/ID.png.
add_executable(by_make_icons ${PROJECT_SOURCE_DIR}/tools/make_icons.cpp)
target_compile_options(by_make_icons PRIVATE ${BY_WARNINGS})
target_link_libraries(by_make_icons PRIVATE PNG::PNG)
set_target_properties(by_make_icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(icon_files ${BY_DIST_BUILD}/icons/scalable/apps/${BY_APP_ID}.svg)
foreach(size ${BY_ICON_SIZES})
  list(APPEND icon_files ${BY_DIST_BUILD}/icons/${size}x${size}/apps/${BY_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND by_make_icons ${BY_DIST_BUILD}/icons ${BY_APP_ID} ${BY_ICON_SIZES}
  DEPENDS by_make_icons
  COMMENT "Drawing the icon"
  VERBATIM)

# Text files that carry the version. The changelog's date is in the form
# Debian changelogs use.
execute_process(COMMAND date -u -R -d "${BY_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE BY_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${BY_DIST_SOURCE}/${BY_APP_ID}.metainfo.xml.in ${BY_DIST_BUILD}/${BY_APP_ID}.metainfo.xml @ONLY)

# Manual pages and the changelog, compressed without name or time stamp so that
# the same sources give the same bytes.
set(compressed_files "")
foreach(name ${BY_MAN_PAGES} changelog)
  configure_file(${BY_DIST_SOURCE}/${name}.in ${BY_DIST_BUILD}/plain/${name} @ONLY)
  add_custom_command(
    OUTPUT ${BY_DIST_BUILD}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${BY_DIST_BUILD}/plain/${name} ${BY_DIST_BUILD}/${name}
    COMMAND ${BY_GZIP} -9nf ${BY_DIST_BUILD}/${name}
    DEPENDS ${BY_DIST_BUILD}/plain/${name}
    VERBATIM)
  list(APPEND compressed_files ${BY_DIST_BUILD}/${name}.gz)
endforeach()
add_custom_target(by_dist ALL DEPENDS ${icon_files} ${compressed_files})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS brambleyard brambleyard-cipher brambleyard-publisher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# builtin/ is compiled into the game, not read from the folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brambleyard
        PATTERN builtin EXCLUDE)
install(FILES ${BY_DIST_SOURCE}/${BY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BY_DIST_BUILD}/${BY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${BY_DIST_BUILD}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(page ${BY_MAN_PAGES})
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${BY_DIST_BUILD}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
install(FILES ${BY_DIST_SOURCE}/copyright ${BY_DIST_BUILD}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)

if(EXISTS ${BY_DIST_SOURCE}/tests/CMakeLists.txt)
  add_subdirectory(${BY_DIST_SOURCE}/tests ${CMAKE_BINARY_DIR}/dist/tests)
endif()
