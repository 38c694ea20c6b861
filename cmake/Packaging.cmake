# SPDX-License-Identifier: GPL-3.0-or-later
# A Debian package of what `cmake --install` puts in place: `cpack -G DEB` in a build
# folder configured with CMAKE_BUILD_TYPE=Release. scripts/test-package.sh builds it,
# installs it and starts the installed program.

# A packager names themself and the project's home; the defaults build, but lintian
# rejects the placeholder address on purpose so that it never ships unnoticed.
set(TUNEWREN_MAINTAINER "The Tunewren developers <tunewren@localhost>"
  CACHE STRING "Maintainer of the Debian package: name <address>")
set(TUNEWREN_HOMEPAGE "https://github.com/tunewren/tunewren"
  CACHE STRING "Home page named by the Debian package")
# The Debian revision of this upstream version; the changelog's entry carries the same.
set(TUNEWREN_PACKAGE_RELEASE 1)
set(TUNEWREN_PACKAGE_VERSION ${PROJECT_VERSION}-${TUNEWREN_PACKAGE_RELEASE})
# The changelog's date is the release's, not the build's, so that two builds of one
# release give the same package.
set(TUNEWREN_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")

# What Debian policy asks of every package's documentation folder: the licence in the
# machine-readable copyright format and the package's changelog, compressed without a
# timestamp so that rebuilding it gives the same bytes.
set(package_docs ${PROJECT_BINARY_DIR}/package-docs)
configure_file(${PROJECT_SOURCE_DIR}/resources/package/copyright.in
  ${package_docs}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/package/changelog.Debian.in
  ${package_docs}/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${package_docs}/changelog.Debian.gz
  COMMAND gzip -9nf -k ${package_docs}/changelog.Debian
  DEPENDS ${package_docs}/changelog.Debian
  VERBATIM)
add_custom_target(tunewren_package_docs ALL DEPENDS ${package_docs}/changelog.Debian.gz)
add_dependencies(tunewren_package_docs tunewren_manpage)
install(FILES ${package_docs}/copyright ${package_docs}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tunewren)

set(CPACK_PACKAGE_NAME tunewren)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tunewren developers")
set(CPACK_PACKAGE_CONTACT "${TUNEWREN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TUNEWREN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TUNEWREN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TUNEWREN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# CPack puts the summary on the first line and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tunewren shows the WAV files of a folder beside a volume and folder list.
A click plays a file once, a right click plays it over and over, and a
percent bar follows the playback. The selected file can be renamed, moved,
copied or deleted, or opened in an external sound editor.")
# The libraries come from dpkg-shlibdeps; what the program loads by name at run time is
# named here: SDL2 and libsndfile, opened when sound is first needed (SDL_TLSCleanup came
# with SDL 2.0.16; from libsndfile 1.0.30 on, a failed sf_open_fd closes the descriptor, as
# WavStream expects), and Liberation Sans, as the windows are laid out for Arial's metrics,
# which it has.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl2-2.0-0 (>= 2.0.16), libsndfile1 (>= 1.0.30), fonts-liberation")
# Qt's Wayland plugin: without it the program still runs, through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
