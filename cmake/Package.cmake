# SPDX-License-Identifier: GPL-3.0-or-later
# cpack -G DEB: vignettarium_VERSION_ARCH.deb of what `cmake --install` lays out, its library
# dependencies found by dpkg-shlibdeps. The menu, icon, MIME and AppStream caches are refreshed by
# the triggers of the packages that own them.
set(CPACK_GENERATOR DEB)
# cpack packs what the build made (scripts/package builds first): the package test runs beside
# other tests and must not start a build of its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME vignettarium)
set(CPACK_PACKAGE_VENDOR "Vignettarium-Team")
set(CPACK_PACKAGE_CONTACT "Vignettarium-Team <support@vignettarium.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture galleries as static HTML pages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.vignettarium.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's plugins for TIFF and WebP and its German texts are loaded at run time, not linked.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above becomes the first line; cpack indents these and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Vignettarium turns a list of pictures into a static HTML photo gallery:
index pages with tables of thumbnails, one page per picture with links to
the previous and next picture, popup windows and a slideshow, all shaped
by a design template. The finished gallery is shown in the browser or
uploaded by FTP, FTPS or SFTP. The user interface is German.

vignettarium-cli makes and uploads galleries from project files without a
window, for scripts and servers.")
include(CPack)
