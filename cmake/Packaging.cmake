# The Debian package (make package): the three programs, the desktop entry and icon (installed by
# src/app), manual pages, the user's guide (installed as README.md) with the description of the JSON output,
# copyright and changelog. Dependencies come from the binaries.
include(GNUInstallDirs)

# Installing (and so cpack) builds only what the package holds, the target package_contents below, not
# every test and benchmark of the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS qr5820 qr5820-virtual-radio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/qr5820-updater)
set(man_build_dir ${PROJECT_BINARY_DIR}/man)
set(compressed_docs)
# Debian wants manual pages and the changelog compressed, reproducibly (no name or time stamp).
foreach(page qr5820.1 qr5820-updater.1 qr5820-virtual-radio.1 changelog)
  if(page STREQUAL "changelog")
    set(source ${PROJECT_SOURCE_DIR}/docs/changelog)
  else()
    set(source ${PROJECT_SOURCE_DIR}/docs/man/${page})
  endif()
  add_custom_command(OUTPUT ${man_build_dir}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_build_dir}
    COMMAND gzip -9nc ${source} > ${man_build_dir}/${page}.gz
    DEPENDS ${source}
    VERBATIM)
  list(APPEND compressed_docs ${man_build_dir}/${page}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})

install(FILES ${man_build_dir}/qr5820.1.gz ${man_build_dir}/qr5820-virtual-radio.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(QR5820_DESKTOP)
  install(FILES ${man_build_dir}/qr5820-updater.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# The repository's README.md is for developers; the package's is the user's guide.
install(FILES ${PROJECT_SOURCE_DIR}/docs/user-guide.md DESTINATION ${package_doc_dir} RENAME README.md)
install(FILES ${PROJECT_SOURCE_DIR}/docs/json-schema.md ${PROJECT_SOURCE_DIR}/docs/copyright
              ${man_build_dir}/changelog.gz
        DESTINATION ${package_doc_dir})

# Everything the install rules above (and src/app's) take from the build.
add_custom_target(package_contents)
add_dependencies(package_contents compressed_docs qr5820 qr5820-virtual-radio)
if(QR5820_DESKTOP)
  add_dependencies(package_contents qr5820-updater)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qr5820-updater)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "qr5820-updater developers <qr5820-updater@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for the QR-5820 two-way radio")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Writes a firmware image into the flash of a QR-5820 radio over a serial line,
through the radio's own flash loader, with the firmware built in.

qr5820-updater is the desktop program (pick the port, press Write, watch the
progress bar); qr5820 is the command line for scripts and service benches;
qr5820-virtual-radio emulates the radio's loader on a pseudo-terminal, for
trying the updater without a radio.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
