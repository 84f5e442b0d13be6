# Writes the pkg-config file of one library into an install, at install time
# (included from the install script with library, description, version,
# bin_dir, include_dir and pkgconfig_dir set).  The libraries live beside the
# programs and have no "lib" prefix, so a client links the file itself
# (-l:NAME.so) and finds it at run time through the RUNPATH the flags give.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(file "$ENV{DESTDIR}${prefix}/${pkgconfig_dir}/${library}.pc")
file(WRITE "${file}" "prefix=${prefix}
libdir=\${prefix}/${bin_dir}
includedir=\${prefix}/${include_dir}

Name: ${library}
Description: ${description}
Version: ${version}
Cflags: -I\${includedir}
Libs: -L\${libdir} -l:${library}.so -Wl,-rpath,\${libdir}
")
message(STATUS "Installing: ${file}")
# Listed in install_manifest.txt like every installed file.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
