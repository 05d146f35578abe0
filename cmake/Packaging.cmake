# The Debian package: qzt-miner, qzt-partners, the screen and the partner server's documents
# under share/qzt-miner (where both programs look beside their bin folder), a desktop entry, an
# icon, the AppStream metainfo, man pages, the copyright file and the changelog. The binaries are
# stripped; their debug symbols go to a -dbgsym package beside it. Dependencies come from
# dpkg-shlibdeps; the fonts and ICU are named, as they are read or loaded at run time.
#   cmake --build build --target package      (or: cd build && cpack)
if(TARGET qzt-partners)
  install(TARGETS qzt-partners RUNTIME DESTINATION bin)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/content/ DESTINATION share/qzt-miner/content)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/qzt-miner.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/qzt-miner.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/qzt-miner.metainfo.xml DESTINATION share/metainfo
        RENAME invalid.qztminer.QztMiner.metainfo.xml)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/qzt-miner)

# Man pages and the changelog, compressed as Debian wants them: the most, and no time stamp.
set(qzt_packaging_out ${CMAKE_BINARY_DIR}/packaging)
set(qzt_gzipped)
foreach(page qzt-miner.1 qzt-partners.1)
  set(source ${PROJECT_SOURCE_DIR}/packaging/man/${page})
  add_custom_command(OUTPUT ${qzt_packaging_out}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${qzt_packaging_out}
    COMMAND gzip -9 -n -c ${source} > ${qzt_packaging_out}/${page}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND qzt_gzipped ${qzt_packaging_out}/${page}.gz)
  install(FILES ${qzt_packaging_out}/${page}.gz DESTINATION share/man/man1)
endforeach()
add_custom_command(OUTPUT ${qzt_packaging_out}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${qzt_packaging_out}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${qzt_packaging_out}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
list(APPEND qzt_gzipped ${qzt_packaging_out}/changelog.gz)
install(FILES ${qzt_packaging_out}/changelog.gz DESTINATION share/doc/qzt-miner)
# qzt-miner-window takes qzt-miner's arguments: one page tells of both.
file(MAKE_DIRECTORY ${qzt_packaging_out})
file(CREATE_LINK qzt-miner.1.gz ${qzt_packaging_out}/qzt-miner-window.1.gz SYMBOLIC)
install(FILES ${qzt_packaging_out}/qzt-miner-window.1.gz DESTINATION share/man/man1)
add_custom_target(qzt_packaging_files ALL DEPENDS ${qzt_gzipped})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qzt-miner)
set(CPACK_PACKAGE_VENDOR "QZT Vantor Miner")
set(CPACK_PACKAGE_CONTACT "QZT Vantor Miner maintainers <maintainers@qzt-miner.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Simulation of renting remote miners of the QZT coin")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A phone-shaped desktop app: rent miners of four tiers, top up coins through
a simulated store, watch the balance grow once a second and ask for
withdrawals. No real coins move anywhere.
.
Comes with qzt-partners, a local content server and notice relay, which the
app starts by itself; the app also runs headless, driven by scenario scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ICU is loaded on demand (a culture other than en-US), so shlibdeps cannot see it.
string(REGEX MATCH "^[0-9]+" qzt_icu_major "${ICU_icu-uc_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libre2-9, libicu${qzt_icu_major}")
# CPack splits the debug symbols off the unstripped binaries into the -dbgsym package and
# strips what it ships.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/RepackDebugSymbols.cmake)
include(CPack)
