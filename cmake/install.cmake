# What `cmake --install build [--prefix DIR]` puts where a Linux user looks for it:
#   bin/                 kavel and the tools
#   share/kavel/         KAVEL.HLP and the default KAVEL.TLT (kavel finds its data files in its
#                        own directory first, then in ../share/kavel/)
#   share/man/man1/      kavel.1
# Included last from the top CMakeLists.txt, when every program is defined.
include(GNUInstallDirs)

set(_kavel_programs kavel kavel-demo kavel-tlt kavel-nodelist kavel-hlp kavel-setup)
install(TARGETS ${_kavel_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The data files the build writes beside build/kavel; each is installed when the build made it.
foreach(data KAVEL.HLP KAVEL.TLT)
  install(FILES ${CMAKE_BINARY_DIR}/${data} DESTINATION ${CMAKE_INSTALL_DATADIR}/kavel OPTIONAL)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/doc/kavel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Installing into a temporary prefix leaves everything in its place (label "install").
add_test(NAME install_prefix
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_SOURCE_DIR}/doc/kavel.1 ${_kavel_programs})
# cmake --install and cpack both rewrite build/install_manifest.txt: one at a time.
set_tests_properties(install_prefix PROPERTIES LABELS install TIMEOUT 120
                     RESOURCE_LOCK kavel_install_manifest)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
