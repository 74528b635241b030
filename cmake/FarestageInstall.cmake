# Where `cmake --install` puts the game, laid out as the file-system hierarchy
# and the freedesktop specifications expect:
#   bin/farestage                                  the program
#   share/farestage/                               its data (assets/)
#   share/applications/<id>.desktop                the menu entry
#   share/icons/hicolor/<size>/apps/<id>.png       its icons
#   share/metainfo/<id>.metainfo.xml               what software centres show
#   share/man/man6/farestage.6                     the manual page
# <id> is the application identifier of assets/game.json, so the desktop,
# the software centre and the game itself name the game alike.
# The version everywhere is the project's (CMakeLists.txt).

include(GNUInstallDirs)

# Off for relocatable builds (the Debian package): the program then looks for
# its data only beside itself, never in the folder it was built from.
option(FS_FIND_SOURCE_DATA "Let the program fall back on this source tree's assets/" ON)

# The date of the release named by PROJECT_VERSION, for the metainfo's
# release list; change it with the version.
set(FS_RELEASE_DATE "2026-12-24")

file(READ "${CMAKE_SOURCE_DIR}/assets/game.json" fs_game_json)
string(JSON FS_APP_ID GET "${fs_game_json}" applicationIdentifier)
# Screenshots are published beside the game's own pages; the committed PNGs
# in dist/screenshots/ are the ones to put there.
string(JSON fs_privacy_link GET "${fs_game_json}" PrivacyPolicyLink)
string(REGEX REPLACE "^(https://[^/]+)/.*$" "\\1" fs_site "${fs_privacy_link}")
set(FS_SCREENSHOT_BASE_URL "${fs_site}/screenshots" CACHE STRING "Where the metainfo's screenshots are published")

# The program finds its data from its own location: the relative path from
# the installed bin/ to share/farestage/ holds under any prefix or DESTDIR.
file(RELATIVE_PATH FS_DATA_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/farestage")
if(TARGET fs_scene_data)
  set(fs_data_defs FS_DATA_FROM_BIN="${FS_DATA_FROM_BIN}")
  if(FS_FIND_SOURCE_DATA)
    list(APPEND fs_data_defs FS_SOURCE_DATA_DIR="${CMAKE_SOURCE_DIR}/assets")
  endif()
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/scenes/data_location.cpp
    TARGET_DIRECTORY fs_scene_data PROPERTIES COMPILE_DEFINITIONS "${fs_data_defs}")
endif()

if(NOT TARGET farestage)
  return()
endif()

set(fs_dist ${CMAKE_SOURCE_DIR}/dist)
set(fs_generated ${CMAKE_BINARY_DIR}/dist)
configure_file(${fs_dist}/farestage.desktop.in ${fs_generated}/${FS_APP_ID}.desktop @ONLY)
configure_file(${fs_dist}/farestage.metainfo.xml.in ${fs_generated}/${FS_APP_ID}.metainfo.xml @ONLY)
configure_file(${fs_dist}/farestage.6.in ${fs_generated}/farestage.6 @ONLY)

install(TARGETS farestage RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/farestage)
install(FILES ${fs_generated}/${FS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${fs_generated}/${FS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${fs_generated}/farestage.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The sizes scripts/render-artwork renders (the hicolor theme's usual ones).
foreach(size IN ITEMS 16 24 32 48 64 128 256 512)
  install(FILES ${fs_dist}/icons/${size}x${size}/farestage.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${FS_APP_ID}.png)
endforeach()
