# Debian package of the program (`make package`). Its library dependencies are computed by
# dpkg-shlibdeps from the executable, not listed by hand.

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "korvia-viewer")
set(CPACK_PACKAGE_VENDOR "Korvia")
set(CPACK_PACKAGE_CONTACT "Korvia Viewer makers <${KORVIA_FEEDBACK_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PDF reader and light PDF editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvia Viewer opens PDF documents in tabs and reads them with thumbnails,\n contents and search. Pages can be marked up, rearranged, saved as a new PDF\n file and printed.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_INSTALL_PREFIX "/usr")
# Install-time code sees the final prefix and DESTDIR, as with `make install DESTDIR=...`.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian's policy files: the copyright notice and a changelog under /usr/share/doc, and the
# package's lintian overrides.
set(korvia_doc_dir "${KORVIA_GENERATED_DIR}/doc")
string(TIMESTAMP korvia_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${korvia_doc_dir}/changelog.Debian"
     "korvia-viewer (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${korvia_changelog_date}\n")
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT "${korvia_doc_dir}/changelog.Debian.gz"
  COMMAND "${GZIP}" -9 -n -f -k "${korvia_doc_dir}/changelog.Debian"
  DEPENDS "${korvia_doc_dir}/changelog.Debian"
  VERBATIM)
add_custom_target(korvia_package_docs ALL DEPENDS "${korvia_doc_dir}/changelog.Debian.gz")
install(FILES "${korvia_doc_dir}/changelog.Debian.gz" "${KORVIA_PACKAGING_DIR}/copyright"
        DESTINATION share/doc/korvia-viewer COMPONENT package-docs EXCLUDE_FROM_ALL)
install(FILES "${KORVIA_PACKAGING_DIR}/lintian-overrides" DESTINATION share/lintian/overrides
        RENAME korvia-viewer COMPONENT package-docs EXCLUDE_FROM_ALL)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};package-docs;/")

include(CPack)
