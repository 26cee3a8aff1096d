# What `cmake --install` puts where on a POSIX system, and its packages (the tarball and deb
# targets): the program, its manual page in section 6 (made in docs/), the README and the
# copyright file with the notices of what the program holds from others. tools/dist makes the
# Linux downloads from these.
include(GNUInstallDirs)

# Built against Debian 11's C library (cmake/dist-linux.cmake), a program takes two symbols of a
# newer C library from packaging/linux, and libgcc's unwinder from the system's libgcc_s.so.1
# (which the C library's package depends on): GCC 12's static one calls _dl_find_object (glibc
# 2.35).
if(CRISIS_GLIBC_2_31)
  target_sources(crisis_native_link INTERFACE ${PROJECT_SOURCE_DIR}/packaging/linux/glibc_2_31.cpp)
  set_property(TARGET crisis_native_link PROPERTY INTERFACE_LINK_OPTIONS -static-libstdc++)
endif()

install(TARGETS crisis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped (cmake --install --strip, as the packages are), the program keeps no .comment either:
# the compilers' names and versions, which every object file brings.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/crisis COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(FILES ${PROJECT_BINARY_DIR}/crisis.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cmake --build BUILD --target deb: BUILD/crisis_VERSION_amd64.deb.
add_custom_target(deb
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/debian/make-deb ${PROJECT_BINARY_DIR} ${PROJECT_VERSION}
          $<BOOL:${SDL2_FOUND}>
  VERBATIM)
add_dependencies(deb crisis crisis_manual)

# cmake --build BUILD --target tarball: BUILD/crisis-VERSION-linux-x86_64.tar.gz, what
# `cmake --install` puts under a prefix (bin/, share/man/, share/doc/crisis/).
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_custom_target(tarball
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/archive.py --install ${PROJECT_BINARY_DIR}
          ${PROJECT_BINARY_DIR}/crisis-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}.tar.gz
  VERBATIM)
add_dependencies(tarball crisis crisis_manual)
