# The Debian package, from a Release build configured with -DORVO_DEB=ON:
#
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DORVO_DEB=ON \
#     -DORVO_BUILD_TESTS=OFF -DORVO_BUILD_BENCH=OFF
#   cmake --build build-deb -j2 && (cd build-deb && cpack)
#
# gives build-deb/orvomanage_<version>_amd64.deb. The program folder of
# Install.cmake lies under /usr/lib/orvomanage as it is, read-only and
# marked PACKAGED, with no Orvo.ini: every user's settings, database and
# exchange files live in their site folder (~/.local/share/OrvoManage, or
# ORVO_HOME), made on first start from the pristine files beside the
# program. orvomanage and orvo-cli in /usr/bin are relative links, so the
# package unpacked under another root runs too; the programs find their
# folder through the link's target.

set(ORVO_DEB_FOLDER /usr/lib/orvomanage)

install(CODE "set(ORVO_DEB_SOURCE \"${CMAKE_SOURCE_DIR}\")")
install(CODE [[
  set(root "$ENV{DESTDIR}")
  set(folder "${root}${CMAKE_INSTALL_PREFIX}")
  file(WRITE "${folder}/PACKAGED"
       "This folder is OrvoManage as the Debian package installs it. It is only read;\n"
       "each user's site (settings, database, exchange files, logs) lies in\n"
       "~/.local/share/OrvoManage, or in the folder ORVO_HOME names.\n")

  file(MAKE_DIRECTORY "${root}/usr/bin")
  file(CREATE_LINK ../lib/orvomanage/OrvoManage "${root}/usr/bin/orvomanage" SYMBOLIC)
  file(CREATE_LINK ../lib/orvomanage/orvo-cli "${root}/usr/bin/orvo-cli" SYMBOLIC)

  # The menu entry starts the program from the PATH.
  file(READ "${ORVO_DEB_SOURCE}/data/desktop/orvomanage.desktop" entry)
  string(REPLACE "Exec=OrvoManage" "Exec=orvomanage" entry "${entry}")
  string(REPLACE "TryExec=OrvoManage" "TryExec=orvomanage" entry "${entry}")
  file(WRITE "${root}/usr/share/applications/orvomanage.desktop" "${entry}")
  file(MAKE_DIRECTORY "${root}/usr/share/icons/hicolor/scalable/apps")
  file(COPY_FILE "${ORVO_DEB_SOURCE}/app/main/resources/icons/orvo.svg"
       "${root}/usr/share/icons/hicolor/scalable/apps/orvomanage.svg")

  set(doc "${root}/usr/share/doc/orvomanage")
  file(MAKE_DIRECTORY "${doc}")
  file(COPY_FILE "${ORVO_DEB_SOURCE}/data/debian/copyright" "${doc}/copyright")
  execute_process(COMMAND gzip -9n -c "${ORVO_DEB_SOURCE}/data/debian/changelog"
                  OUTPUT_FILE "${doc}/changelog.gz" RESULT_VARIABLE zipped)
  if(NOT zipped EQUAL 0)
    message(FATAL_ERROR "gzip could not pack the changelog")
  endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvomanage)
set(CPACK_PACKAGE_VENDOR OrvoManage)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${ORVO_DEB_FOLDER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stand-alone door lock records, users, clock and periods")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "OrvoManage manages stand-alone electronic door locks (password, IC card,
fingerprint) wired to the PC on a serial port: it downloads the locks' unlock
records into a password-protected database, lists, prints and exports them,
manages the locks' users, reads and sets their clocks and time periods.
.
The lock hangs on a serial port; to open it, the user who runs OrvoManage
must be in the group dialout (sudo adduser USER dialout, then log in again).
Each user's settings and database live in ~/.local/share/OrvoManage, or in
the folder the environment variable ORVO_HOME names (/var/lib/orvomanage
for a site shared by several people on one PC).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "OrvoManage developers <developers@orvomanage.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvomanage.invalid/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's window system plugin is loaded, not linked: shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
set(CPACK_STRIP_FILES ON)
include(CPack)
