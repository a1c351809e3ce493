# The Debian package of a Linux build, by CPack's DEB generator over the install rules
# (cpack --config CPackConfig.cmake in the build folder; tools/make-packages.sh runs it).
# Each file's time is SOURCE_DATE_EPOCH, the last commit's, and its owner root, so that one
# commit gives the same bytes wherever and whenever it is built.
if(WIN32)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tolvek maintainers <maintainers@users.noreply.c-seed-b47fb77e.example>")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "practice box for a car-and-ball game's free play, and its simulator")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tolvek is a plug-in for the BakkesMod plug-in host of a car-and-ball game's
local free-play mode. It puts an axis-aligned box down at the player's car,
draws it as a white wire frame, can move it back and forth along each axis
and makes it solid for the ball, which bounces off its faces.
.
This package holds tolvek-sim, a free-play session without the game: it loads
the plug-in library, also in this package, runs console lines typed or from a
script, simulates the car, the ball and the arena, and draws pictures and
replay pages of the session, or serves it live to a browser. The example
scripts come with it.")
set(CPACK_STRIP_FILES ON)
# Debian's own files, and the staged tree made as Debian wants it (its modes and times),
# before CPack packs it.
set(CPACK_TOLVEK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianTree.cmake)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
