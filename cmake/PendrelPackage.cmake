# The Debian package: the program with its help texts, the simulator and the spies, the desktop entry
# and its icon. scripts/package builds it; the test command installs it into a throwaway root.

# The program finds its help texts beside itself, so it lives in a folder of its own with a link in
# bin. Its own folder is not writable there: the settings and logs go to the user's data folder.
install(TARGETS pendrel RUNTIME DESTINATION lib/pendrel)
install(FILES app/help/Startparameter.txt app/help/MagicCommands.txt "app/help/OpenSSL License.txt"
        DESTINATION lib/pendrel)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
file(CREATE_LINK ../lib/pendrel/pendrel ${PROJECT_BINARY_DIR}/package/pendrel SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/package/pendrel DESTINATION bin)
install(TARGETS pendrel-simulator pendrel-spy pendrel-spy-inventory RUNTIME DESTINATION bin)
install(FILES app/pendrel.desktop DESTINATION share/applications)
install(FILES app/icons/pendrel.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES README.md DESTINATION share/doc/pendrel)
install(DIRECTORY docs/ DESTINATION share/doc/pendrel/docs)

# Packaging only gathers what the build made; it never starts a build of everything.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pendrel)
set(CPACK_PACKAGE_VENDOR "Pendrel")
set(CPACK_PACKAGE_CONTACT "Pendrel operators <pendrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Supervisor for dedicated servers of the Condor soaring simulator")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pendrel starts dedicated servers of the Condor soaring simulator, drives them through their window, "
    "rotates their flight plans, automates the chat, writes and delivers race logs and can be "
    "remote-controlled through a magic file. The package also holds pendrel-simulator, a stand-in server "
    "for rehearsing without the real program, and the window spies.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY pendrel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plug-ins, so the linked libraries do not show them: the icons are SVG.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PendrelPackageOptions.cmake)
include(CPack)
