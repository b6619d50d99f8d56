# The Debian package, made by CPack from the install rules of the tree:
#   cmake --build BUILD --target package      (or: cpack --config BUILD/CPackConfig.cmake)
# writes quorvan_<version>-<revision>_<architecture>.deb into BUILD. The library dependencies
# are found by dpkg-shlibdeps from the programs themselves; nothing here names a library.
include(GNUInstallDirs)

set(QUORVAN_PACKAGE_MAINTAINER "Quorvan developers <quorvan@example.org>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>")
# The package's version is the program's with a Debian revision: the first package of a
# version is revision 1 (a native version without one would want its changelog named
# changelog.gz rather than changelog.Debian.gz).
set(QUORVAN_DEB_REVISION 1)
set(QUORVAN_DEB_VERSION ${PROJECT_VERSION}-${QUORVAN_DEB_REVISION})

# Debian's changelog dates are RFC 2822: the release day at midnight UTC.
execute_process(COMMAND date -u -R -d "${QUORVAN_RELEASE_DATE} 00:00:00 UTC"
                OUTPUT_VARIABLE QUORVAN_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE date_failed)
if(date_failed)
    message(FATAL_ERROR "date cannot read the release date ${QUORVAN_RELEASE_DATE}")
endif()

# The package's documents: the copyright file and the changelog, gzipped as Debian wants
# (-9, and -n: no file name or time stamp inside, so the bytes depend on the text alone).
set(doc_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${doc_dir}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${doc_dir}/changelog.Debian.gz
    COMMAND gzip -9nkf ${doc_dir}/changelog.Debian
    DEPENDS ${doc_dir}/changelog.Debian VERBATIM)
add_custom_target(quorvan_package_docs ALL DEPENDS ${doc_dir}/changelog.Debian.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${doc_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvan)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME quorvan)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVAN_DEB_REVISION})
set(CPACK_PACKAGE_VENDOR "Quorvan developers")
set(CPACK_PACKAGE_CONTACT ${QUORVAN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converter of forum conference-room text logs to HTML archives")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorvan turns the Shift-JIS text log of one conference room of an online
forum into a static HTML archive that any browser reads: message files with
every posting, thread-tree pages with box-drawing glyphs and icons, and an
index page with the tree above and the messages below.
.
The package holds the dialog program Quorvan, the command-line converter
quorvan-convert and the tree icons the archive's pages show.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not libraries, so not found by dpkg-shlibdeps: the opener of --open and of the dialog's
# results, and a Japanese font for the dialog.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
