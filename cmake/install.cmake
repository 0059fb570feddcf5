# What `cmake --install` puts where, relative to the prefix (the Debian package's is /usr). The
# program finds its data at ../share/games/veld/data from its own folder, so these two places
# move together with the prefix and are not settings.
set(VELD_GAMES_DIR games)
set(VELD_SHARE_DIR share/games/veld)

install(TARGETS veld RUNTIME DESTINATION ${VELD_GAMES_DIR})
# The data folder whole: it holds the program's files and nothing else (a unit test holds it to
# the program's list).
install(DIRECTORY data/ DESTINATION ${VELD_SHARE_DIR}/data)

# The video command: its two scripts stay together in a private folder (each finds the other by
# its own path); veld-video runs them with the installed program and data.
install(PROGRAMS scripts/video scripts/video-segment DESTINATION ${VELD_SHARE_DIR})
install(PROGRAMS packaging/veld-video DESTINATION ${VELD_GAMES_DIR})

# The launcher and its icon at each size the icon theme looks for. The launcher starts the show
# in the installed share folder, so it names the prefix.
configure_file(packaging/veld.desktop.in ${CMAKE_BINARY_DIR}/packaging/veld.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/veld.desktop DESTINATION share/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES src/platform/resources/icons/veld-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME veld.png)
endforeach()

# Texts that name the version are made from templates, so it is written only in project().
foreach(file veld.6 veld-video.6 veld.metainfo.xml)
  configure_file(packaging/${file}.in ${CMAKE_BINARY_DIR}/packaging/${file} @ONLY)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/veld.6 ${CMAKE_BINARY_DIR}/packaging/veld-video.6
        DESTINATION share/man/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/veld.metainfo.xml DESTINATION share/metainfo)
