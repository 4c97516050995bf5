# Run with cmake -P. Installs the component "plcmgmt" of BUILD_DIR into
# PREFIX and checks what a user of the installed library relies on: the
# files, pkg-config, and a C program built and run against them.

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

function(run_or_fail what)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    fail("${what} failed (${result}):\n${output}${errors}")
  endif()
  set(RUN_OUTPUT "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
run_or_fail("cmake --install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component plcmgmt --prefix "${PREFIX}")

foreach(file IN ITEMS
    "${LIBDIR}/libplcmgmt.so.1"
    "${LIBDIR}/libplcmgmt.so"
    "${LIBDIR}/pkgconfig/libplcmgmt.pc"
    "${INCLUDEDIR}/plcmgmt.h"
    "${INCLUDEDIR}/plcmgmt/types.h"
    "${INCLUDEDIR}/plcmgmt/session.h"
    "${INCLUDEDIR}/plcmgmt/discovery.h")
  if(NOT EXISTS "${PREFIX}/${file}")
    fail("${file} is missing under ${PREFIX}")
  endif()
endforeach()

# Every header plcmgmt.h includes must have been installed beside it.
file(STRINGS "${PREFIX}/${INCLUDEDIR}/plcmgmt.h" includes REGEX "^#include \"")
foreach(line IN LISTS includes)
  string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
  if(NOT EXISTS "${PREFIX}/${INCLUDEDIR}/${header}")
    fail("plcmgmt.h includes ${header}, which was not installed")
  endif()
endforeach()

run_or_fail("pkg-config" ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${PREFIX}/${LIBDIR}/pkgconfig"
  pkg-config --cflags --libs libplcmgmt)
string(STRIP "${RUN_OUTPUT}" pkg_flags)
if(NOT pkg_flags MATCHES "-I[^ ]*include" OR NOT pkg_flags MATCHES "-lplcmgmt")
  fail("pkg-config gave unexpected flags: ${pkg_flags}")
endif()
separate_arguments(pkg_flag_list UNIX_COMMAND "${pkg_flags}")
separate_arguments(extra_flag_list UNIX_COMMAND "${EXTRA_FLAGS}")

set(program "${PREFIX}/c_interface_program")
run_or_fail("compiling against the installed library"
  "${C_COMPILER}" -std=c11 -pedantic-errors ${extra_flag_list} -o "${program}" "${PROGRAM_SOURCE}" ${pkg_flag_list})
# Without an interface argument the program touches no network interface.
run_or_fail("running against the installed library"
  ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${PREFIX}/${LIBDIR}" "${program}")
message(STATUS "${RUN_OUTPUT}")

file(REMOVE_RECURSE "${PREFIX}")
