# The Linux download (tools/dist): this machine's g++ 12 builds the program against Debian 11's C
# library (glibc 2.31) and terminal library, from the root packaging/linux/make-sysroot makes, so
# that it runs on Debian 11 and every later release; hardened as Debian builds its packages, and
# with no path of the build in it.
set(CRISIS_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build/sysroot/debian-11 CACHE PATH
  "Debian 11's C library and terminal library (packaging/linux/make-sysroot)")
if(NOT EXISTS ${CRISIS_SYSROOT}/packages)
  message(FATAL_ERROR "${CRISIS_SYSROOT} is not made: packaging/linux/make-sysroot ${CRISIS_SYSROOT}")
endif()
set(CMAKE_SYSROOT ${CRISIS_SYSROOT})
set(multiarch x86_64-linux-gnu)

# g++ looks in its own folder's ../../../x86_64-linux-gnu (this machine's /usr/lib/...) before the
# root for the C library and its start files: -B and -L name the root's first. Its C++ headers and
# libstdc++ stay this machine's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${CMAKE_SYSROOT}/usr/lib/${multiarch}/ \
-L${CMAKE_SYSROOT}/lib/${multiarch} -L${CMAKE_SYSROOT}/usr/lib/${multiarch} -Wl,-z,relro -Wl,-z,now")
# Debian's hardening, and the checkout's path turned into a relative one in whatever the
# compiler writes down (__FILE__, debugging information).
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -D_FORTIFY_SOURCE=2 \
-fstack-protector-strong -fstack-clash-protection -fcf-protection")

# The root's libraries and headers; programs are this machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CMAKE_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR} ${CMAKE_SYSROOT}/usr/lib/${multiarch}/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig)

# What a program built so needs besides (cmake/packaging.cmake): the two symbols g++ 12's static
# libstdc++ asks of a newer C library, and libgcc's unwinder from the system.
set(CRISIS_GLIBC_2_31 ON)
