# Settings every target of ours shares.

# Warnings on our own code (errors with ORVO_WERROR); third-party headers
# come in as system headers and stay quiet.
function(orvo_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 at -O3 reports -Wrestrict wrongly inside std::string's operator+
  # (GCC bug 105329): a warning about the standard library, not our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(ORVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# A shared library that exports exactly the symbols matching PATTERNS (C
# names) and nothing else, not even the std:: template instances that
# libstdc++'s headers would otherwise make visible.
function(orvo_exports target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  list(JOIN ARGN "; " globals)
  file(WRITE ${script} "{\n  global: ${globals};\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# A GoogleTest executable registered with CTest. Tests run with an offscreen
# Qt platform and a home of their own so no user setting leaks in.
function(orvo_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  orvo_target(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} orvo_testsupport GTest::gtest GTest::gtest_main)
  # Test programs stay out of the program folder but find its libraries.
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin
    BUILD_RPATH "${ORVO_PROGRAM_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${CMAKE_BINARY_DIR}/testhome;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
endfunction()

# The layers: a library target may include only from the folders (or single
# headers) it names, and with NO_WIDGETS no header of Qt Widgets. The check
# runs before the target's sources compile, and again when one changes, so
# an arrow the wrong way fails the build of the target that draws it.
function(orvo_layer target)
  cmake_parse_arguments(L "NO_WIDGETS" "" "ALLOWS" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(paths "")
  foreach(source IN LISTS sources)
    if(IS_ABSOLUTE "${source}")
      list(APPEND paths "${source}")
    elseif(EXISTS "${dir}/${source}")
      list(APPEND paths "${dir}/${source}")
    endif()
  endforeach()
  set(widgets "")
  if(L_NO_WIDGETS AND TARGET Qt6::Widgets)
    get_target_property(widgets Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER widgets INCLUDE REGEX "QtWidgets$")
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layers)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DLAYER=${target}" "-DALLOWED=${L_ALLOWS}" "-DNO_WIDGETS=${L_NO_WIDGETS}"
            "-DWIDGETS_DIR=${widgets}" "-DSOURCES=${paths}" "-DSTAMP=${stamp}"
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${paths} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the includes of ${target} against its layer"
    VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()
