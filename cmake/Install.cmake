# cmake --install: the programs go to bin/, the read-only files that lie beside the program in
# a build go to share/vignettarium/ (found there by programFolder()), and the desktop
# integration to the freedesktop places. Writable files (the user's projects, defaultprj.dat)
# live in the user's data folder, never under the prefix.
include(GNUInstallDirs)

foreach(program vignettarium vignettarium-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(VTM_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/vignettarium)
install(DIRECTORY assets/vtmdesign assets/buttons assets/help assets/vtmini
  DESTINATION ${VTM_SHARE_DIR}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  PATTERN ".gitkeep" EXCLUDE)
install(FILES assets/help.dat DESTINATION ${VTM_SHARE_DIR})

set(VTM_APP_ID org.vignettarium.Vignettarium)
install(FILES packaging/${VTM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${VTM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/${VTM_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME ${VTM_APP_ID}.xml)
install(DIRECTORY packaging/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES packaging/man/vignettarium.1 packaging/man/vignettarium-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
