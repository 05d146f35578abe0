# The Debian package: qzt-miner, qzt-partners, the screen and the partner server's documents
# under share/qzt-miner (where both programs look beside their bin folder), a desktop entry and
# an icon. Dependencies come from dpkg-shlibdeps; the fonts are named, as they are read at run time.
#   cmake --build build --target package      (or: cd build && cpack)
if(TARGET qzt-partners)
  install(TARGETS qzt-partners RUNTIME DESTINATION bin)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/content/ DESTINATION share/qzt-miner/content)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/qzt-miner.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/qzt-miner.svg DESTINATION share/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qzt-miner)
set(CPACK_PACKAGE_VENDOR "QZT Vantor Miner")
set(CPACK_PACKAGE_CONTACT "QZT Vantor Miner maintainers <maintainers@qzt-miner.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Simulation of renting remote miners of the QZT coin")
set(CPACK_PACKAGE_DESCRIPTION
    "A phone-shaped desktop app: rent miners of four tiers, top up coins through a simulated store, watch the balance grow once a second and ask for withdrawals. No real coins move anywhere. Comes with qzt-partners, a local content server and notice relay.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libre2-9")
include(CPack)
