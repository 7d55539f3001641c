# What `cmake --install` puts where (the GNUInstallDirs layout), and the
# Debian package `cpack -G DEB` makes from it.
include(GNUInstallDirs)

install(TARGETS korvane-duplicates korvane-dupes RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/share/korvane-duplicates.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/share/korvane-duplicates.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvane-duplicates)
install(FILES ${PROJECT_SOURCE_DIR}/doc/korvane-dupes.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME korvane-duplicates)
set(CPACK_PACKAGE_VENDOR KORVANE)
set(CPACK_PACKAGE_CONTACT "KORVANE/Duplicates developers <duplicates@korvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Finds duplicate compounds in SD files (window and command line)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Finds duplicate compounds in SD files.\n\
Every record is described by substructure-fragment counts (or by a given\n\
descriptor table) and every pair of compounds is compared. korvane-duplicates\n\
is the window; korvane-dupes does the same work headless, for batch jobs.")
# The libraries the programs load, named by hand rather than by dpkg-shlibdeps:
# RDKit's libraries live in /usr/lib without shlibs files on some releases,
# and the Qt platform plugins and the drawing font are not linked at all.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6, libstdc++6, libgcc-s1, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins (>= 6.4), librdkit1 (>= 202209), zlib1g, fonts-dejavu-core")
include(CPack)
