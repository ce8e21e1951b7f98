# `cpack -G DEB` in the build directory makes kavel_<version>_<arch>.deb: what install.cmake
# installs, under /usr (so /usr/bin, /usr/share/kavel, /usr/share/man/man1), the binaries
# stripped, the shared libraries it needs found by dpkg-shlibdeps (package dpkg-dev) and
# declared as its dependencies. Included from install.cmake, after the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavel)
set(CPACK_PACKAGE_VERSION 3.00)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen reader and editor for FidoNet *.MSG message bases")
set(CPACK_PACKAGE_DESCRIPTION
    "KAVEL reads and writes FidoNet netmail, echomail and local areas stored one message per\n"
    "file (*.MSG), beside a tosser such as crashmail, in an 80-column terminal. With it come\n"
    "kavel-setup (a configuration from crashmail's), kavel-nodelist (the nodelist and user list\n"
    "KAVEL reads), kavel-tlt, kavel-hlp and kavel-demo.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "KAVEL developers <kavel@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "crashmail, binkd")
include(CPack)

# The package is built into a scratch directory, listed, unpacked into a scratch root, and the
# kavel there runs and shows its help (label "package").
add_test(NAME package_deb
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR}
                 ${_kavel_programs})
set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 180
                     RESOURCE_LOCK kavel_install_manifest)
