# The install as a user and an outside program meet it: headers and
# pkg-config files, a client built against them, the tools from another
# folder, manual pages, and what removing the install manifest's files leaves.
if(ORVELA_BUILD_TESTS)
  set(_install_test_flags)
  if(ORVELA_SANITIZE)
    set(_install_test_flags ${ORVELA_SANITIZER_FLAGS})
  endif()
  add_test(NAME orvela.install
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../tests/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_C_COMPILER}
                   ${CMAKE_CXX_COMPILER} ${_install_test_flags})
  # Installs share the build tree's install script and generated files.
  set_tests_properties(orvela.install PROPERTIES TIMEOUT 300 RESOURCE_LOCK orvela_install)
endif()
