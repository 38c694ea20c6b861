# A Debian package of what `cmake --install` puts in place: `cpack -G DEB` in a build
# folder configured with CMAKE_BUILD_TYPE=Release. scripts/test-package.sh builds it,
# installs it and starts the installed program.

set(CPACK_PACKAGE_NAME tunewren)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tunewren developers")
set(CPACK_PACKAGE_CONTACT "The Tunewren developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# CPack puts the summary on the first line and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tunewren shows the WAV files of a folder beside a volume and folder list.
A click plays a file once, a right click plays it over and over, and a
percent bar follows the playback. The selected file can be renamed, moved,
copied or deleted, or opened in an external sound editor.")
# The libraries come from dpkg-shlibdeps; what the program loads by name at run time is
# named here: the windows are laid out for Arial's metrics, which Liberation Sans has.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")

include(CPack)
