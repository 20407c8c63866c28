# cmake --install assembles the complete program folder at the prefix itself
# (cmake --install build --prefix /opt/orvomanage): the program, its
# libraries, orvo-cli, orvo-locksim, orvo-mkdb, the installed files, a menu
# entry with its icon, and a fresh database. Everything finds everything
# else beside itself (RUNPATH $ORIGIN), so the folder runs wherever it lies.
#
# Installing again over a folder (an upgrade) replaces the program and its
# own files but keeps what belongs to the site: the database, Orvo.ini
# (written by the program, never installed) and the settings files a site
# edits (HComm.ini, QXData.ini, Print.ini). CPack packs the same folder into
# a .tar.gz, or with ORVO_DEB into the Debian package (cmake/Package.cmake),
# where the folder is the pristine install a user's site starts from.

install(TARGETS OrvoManage orvo-cli orvo-locksim orvo-mkdb RUNTIME DESTINATION .)
# Libraries are read, not run.
install(TARGETS QXData HComm Vellum Folian LIBRARY DESTINATION .
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The build's binaries also look in the build's folder; the installed ones
# only beside themselves. (CMake's own rewrite keeps a run path that already
# holds $ORIGIN as it is.)
install(CODE [[
  foreach(binary OrvoManage orvo-cli orvo-locksim orvo-mkdb libQXData.so libHComm.so libVellum.so libFolian.so)
    file(RPATH_SET FILE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${binary}" NEW_RPATH "$ORIGIN")
  endforeach()
]])

# The program's own files: the language files, the report templates and the
# exchange files.
install(FILES data/CHS.ini data/ENG.ini DESTINATION .)
install(DIRECTORY data/chs data/eng data/xml DESTINATION .)

# The menu entry: desktop-entry.sh fills in where the folder lies. (The
# Debian package puts its entry in the system's places instead.)
if(NOT ORVO_DEB)
  install(FILES data/desktop/orvomanage.desktop DESTINATION .)
  install(PROGRAMS data/desktop/desktop-entry.sh DESTINATION .)
  install(FILES app/main/resources/icons/orvo.svg DESTINATION . RENAME orvomanage.svg)
endif()

# The site's files, made only where there are none yet.
install(CODE "set(ORVO_DATA_DIR \"${CMAKE_SOURCE_DIR}/data\")")
install(CODE [[
  set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  foreach(settings HComm.ini QXData.ini Print.ini)
    if(EXISTS "${folder}/${settings}")
      message(STATUS "Kept the site's ${folder}/${settings}")
    else()
      message(STATUS "Installing: ${folder}/${settings}")
      file(COPY_FILE "${ORVO_DATA_DIR}/${settings}" "${folder}/${settings}")
    endif()
  endforeach()

  # The database, made by the installed orvo-mkdb with the key of the
  # site's Orvo.ini when there is one.
  if(EXISTS "${folder}/Orvo_Data.mdb")
    message(STATUS "Kept the site's database ${folder}/Orvo_Data.mdb")
  else()
    execute_process(COMMAND "${folder}/orvo-mkdb" "${folder}/Orvo_Data.mdb"
                    RESULT_VARIABLE made OUTPUT_QUIET ERROR_VARIABLE why)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "orvo-mkdb could not make ${folder}/Orvo_Data.mdb: ${why}")
    endif()
    message(STATUS "Created the database ${folder}/Orvo_Data.mdb")
  endif()
]])

if(ORVO_DEB)
  include(cmake/Package.cmake)
else()
  # cpack -G TGZ: OrvoManage-<version>-Linux-<machine>.tar.gz, the folder
  # above under one top folder of that name.
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_NAME OrvoManage)
  set(CPACK_PACKAGE_VENDOR OrvoManage)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stand-alone door lock records, users, clock and periods")
  set(CPACK_PACKAGE_FILE_NAME "OrvoManage-${PROJECT_VERSION}-Linux-${CMAKE_SYSTEM_PROCESSOR}")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES OFF)
  include(CPack)
endif()
