# SPDX-License-Identifier: GPL-3.0-or-later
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

set(VTM_APP_ID org.vignettarium.vignettarium)
install(FILES packaging/${VTM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${VTM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/${VTM_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME ${VTM_APP_ID}.xml)
install(DIRECTORY packaging/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Man pages, English as the default and German beside it, compressed as Debian installs them.
set(VTM_MAN_PAGES)
foreach(lang en de)
  set(dir ${CMAKE_SOURCE_DIR}/packaging/man)
  set(dest ${CMAKE_INSTALL_MANDIR}/man1)
  if(NOT lang STREQUAL "en")
    set(dir ${dir}/${lang})
    set(dest ${CMAKE_INSTALL_MANDIR}/${lang}/man1)
  endif()
  foreach(program vignettarium vignettarium-cli)
    set(page ${CMAKE_BINARY_DIR}/man/${lang}/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man/${lang}
      COMMAND gzip -9nc ${dir}/${program}.1 > ${page}
      DEPENDS ${dir}/${program}.1 VERBATIM)
    list(APPEND VTM_MAN_PAGES ${page})
    install(FILES ${page} DESTINATION ${dest})
  endforeach()
endforeach()

# The licence and the changelog, where Debian looks for them.
set(VTM_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${VTM_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${VTM_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(vtm_install_docs ALL DEPENDS ${VTM_MAN_PAGES} ${VTM_CHANGELOG})
set(VTM_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vignettarium)
install(FILES packaging/copyright ${VTM_CHANGELOG} DESTINATION ${VTM_DOC_DIR})
