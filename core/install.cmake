# Installs the shared library, the C interface headers (plcmgmt.h in the
# include directory, the family headers in include/plcmgmt/) and the
# pkg-config file libplcmgmt.pc. Everything belongs to the component
# "plcmgmt", so that it can be installed alone:
#   cmake --install BUILD --component plcmgmt --prefix PREFIX

install(TARGETS plcmgmt
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  COMPONENT plcmgmt
  NAMELINK_COMPONENT plcmgmt)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/plcmgmt.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT plcmgmt)
file(GLOB PLCMGMT_FAMILY_HEADERS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/plcmgmt/*.h)
install(FILES ${PLCMGMT_FAMILY_HEADERS}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/plcmgmt
  COMPONENT plcmgmt)

# The .pc file names its directories relative to its own place
# (${pcfiledir}), so the prefix chosen at install time is the one it gives.
set(PLCMGMT_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${PLCMGMT_PC_DIR}")
  set(PLCMGMT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH PLCMGMT_PC_UP "/prefix/${PLCMGMT_PC_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" PLCMGMT_PC_UP "${PLCMGMT_PC_UP}")
  set(PLCMGMT_PC_PREFIX "\${pcfiledir}/${PLCMGMT_PC_UP}")
endif()
foreach(kind IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(PLCMGMT_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(PLCMGMT_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/libplcmgmt.pc.in ${CMAKE_CURRENT_BINARY_DIR}/libplcmgmt.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/libplcmgmt.pc
  DESTINATION ${PLCMGMT_PC_DIR}
  COMPONENT plcmgmt)
