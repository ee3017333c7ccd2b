# The Debian package, built by CPack from the install rules (`make package`).
# The run-time libraries the programs link come from dpkg-shlibdeps; the
# Depends line below adds only what the programs load without linking it: the
# UI font, read from its Debian path, and the OpenGL library, which libepoxy
# opens at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brambleyard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brambleyard developers <dev@brambleyard.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "heavy-vehicle parking game")
set(CPACK_PACKAGE_DESCRIPTION
    "Drive trucks, a bus, a tractor and a crane truck through fifteen courses of\n"
    "ramps, platforms, spikes and stunt jumps to a parking bay, and buy new\n"
    "vehicles in the showroom with the coins each course pays. Played with the\n"
    "keyboard, a game controller or on-screen buttons. A headless mode runs\n"
    "scripted scenarios for tests and automation.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
# Hardware OpenGL drivers, and the desktop's URL opener for the game's links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLayout.cmake)
include(CPack)
