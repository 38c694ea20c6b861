# SPDX-License-Identifier: GPL-3.0-or-later
# Desktop integration: the menu entry, the icon in the hicolor theme (scalable and as
# bitmaps rendered from the same SVG at build time), the AppStream metainfo and the README
# that the About box points to. The program itself is installed by src/CMakeLists.txt;
# the icon renderer comes from tools/.

set(TUNEWREN_APP_ID io.github.tunewren.Tunewren)
set(TUNEWREN_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/icons/tunewren.svg)
set(TUNEWREN_DESKTOP_FILE ${PROJECT_SOURCE_DIR}/resources/desktop/${TUNEWREN_APP_ID}.desktop)
set(TUNEWREN_METAINFO_FILE
    ${PROJECT_SOURCE_DIR}/resources/desktop/${TUNEWREN_APP_ID}.metainfo.xml)
# 32 is the size the icon is drawn for; the others are whole multiples or the common
# menu size, and the scalable picture covers everything in between.
set(TUNEWREN_ICON_SIZES 32 48 64 128 256)

# The program links only libraries from the system's own folders. Without a run path the
# loader looks nowhere else: no look-ups beside the program at every start, and no
# library ever taken from a folder a user can write to.
set_target_properties(tunewren PROPERTIES INSTALL_RPATH "")
# A stripped install (the package's) also drops the compiler's version note, as Debian's
# own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tunewren\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")

set(icon_folder ${PROJECT_BINARY_DIR}/hicolor-icons)
set(icon_bitmaps)
foreach(size IN LISTS TUNEWREN_ICON_SIZES)
  list(APPEND icon_bitmaps ${icon_folder}/${size}x${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_bitmaps}
  COMMAND tunewren-iconrender ${TUNEWREN_ICON_SVG} ${icon_folder} ${TUNEWREN_ICON_SIZES}
  DEPENDS tunewren-iconrender ${TUNEWREN_ICON_SVG}
  COMMENT "Rendering the application icon for the icon theme"
  VERBATIM)
add_custom_target(tunewren_icons ALL DEPENDS ${icon_bitmaps})

set(icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${TUNEWREN_ICON_SVG}
  DESTINATION ${icon_theme}/scalable/apps RENAME ${TUNEWREN_APP_ID}.svg)
foreach(size IN LISTS TUNEWREN_ICON_SIZES)
  install(FILES ${icon_folder}/${size}x${size}.png
    DESTINATION ${icon_theme}/${size}x${size}/apps RENAME ${TUNEWREN_APP_ID}.png)
endforeach()
install(FILES ${TUNEWREN_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TUNEWREN_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page: usage, keys and the settings file, gzipped without a timestamp as
# man-db reads it and distributions ship it.
set(TUNEWREN_RELEASE_DATE 2026-12-15)
set(manpage ${PROJECT_BINARY_DIR}/man/tunewren.1)
configure_file(${PROJECT_SOURCE_DIR}/resources/package/tunewren.1.in ${manpage} @ONLY)
add_custom_command(
  OUTPUT ${manpage}.gz
  COMMAND gzip -9nf -k ${manpage}
  DEPENDS ${manpage}
  VERBATIM)
add_custom_target(tunewren_manpage ALL DEPENDS ${manpage}.gz)
install(FILES ${manpage}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The validators are installed by scripts/install-deps.sh; a missing one fails the test
# rather than skipping it unnoticed.
if(BUILD_TESTING)
  add_test(NAME desktop_entry_valid COMMAND desktop-file-validate ${TUNEWREN_DESKTOP_FILE})
  add_test(NAME metainfo_valid COMMAND appstreamcli validate --no-net ${TUNEWREN_METAINFO_FILE})
  # The check lintian makes: man-db formats the page without a single warning.
  add_test(NAME manpage_valid
    COMMAND sh -c "warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \"$0\" 2>&1 >/dev/null) && [ -z \"$warnings\" ] || { echo \"$warnings\"; exit 1; }"
      ${manpage})
endif()
