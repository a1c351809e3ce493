# What `cmake --install` puts where: only the program and the plug-in, with what a person
# reads beside them; the tests, benchmarks and fuzz targets stay in the build.
#
# On Linux the usual tree under the prefix: the program in bin/, the plug-in in lib/tolvek/,
# the README with its pictures and the examples in share/doc/tolvek/, and the manual page
# and the bash completion that the build writes from the program's options. The plug-in is
# the program's own, which nothing links: it has a folder of its own in lib/, the same
# whatever the prefix, not the multiarch folder of shared libraries that GNUInstallDirs
# gives for /usr on Debian.
#
# On Windows the folder that the zip holds: the program and the plug-in side by side, the
# README and its pictures beside them and the examples in examples/.
include(GNUInstallDirs)
if(WIN32)
  set(TOLVEK_INSTALL_BINDIR .)
  set(TOLVEK_INSTALL_PLUGINDIR .)
  set(TOLVEK_INSTALL_DOCDIR .)
  set(TOLVEK_INSTALL_EXAMPLESDIR examples)
else()
  set(TOLVEK_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(TOLVEK_INSTALL_PLUGINDIR lib/tolvek)
  set(TOLVEK_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  set(TOLVEK_INSTALL_EXAMPLESDIR ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

install(TARGETS tolvek-sim RUNTIME DESTINATION ${TOLVEK_INSTALL_BINDIR})
# A Windows DLL's import library is for linking to it, which nothing does.
install(TARGETS tolvekPlugin
  LIBRARY DESTINATION ${TOLVEK_INSTALL_PLUGINDIR}
  RUNTIME DESTINATION ${TOLVEK_INSTALL_PLUGINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} EXCLUDE_FROM_ALL)
install(FILES README.md DESTINATION ${TOLVEK_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${TOLVEK_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.svg" PATTERN "*.png")
install(DIRECTORY examples/ DESTINATION ${TOLVEK_INSTALL_EXAMPLESDIR}
  FILES_MATCHING PATTERN "*.txt" PATTERN "*.cfg")

# The manual page and the bash completion, which the build writes from the program's options
# (tolvek-sim/reference), naming the folders above as the install puts them.
if(NOT WIN32)
  set(reference ${CMAKE_BINARY_DIR}/reference)
  set(TOLVEK_MAN_PAGE ${reference}/tolvek-sim.1)
  set(TOLVEK_BASH_COMPLETION ${reference}/tolvek-sim)
  add_custom_command(OUTPUT ${TOLVEK_MAN_PAGE} ${TOLVEK_BASH_COMPLETION}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${reference}
    COMMAND tolvek-sim-reference ${TOLVEK_MAN_PAGE} ${TOLVEK_BASH_COMPLETION}
            ${TOLVEK_INSTALL_PLUGINDIR} ${TOLVEK_INSTALL_EXAMPLESDIR} ${TOLVEK_INSTALL_DOCDIR}
    DEPENDS tolvek-sim-reference
    COMMENT "Writing the manual page and the bash completion of tolvek-sim"
    VERBATIM)
  add_custom_target(tolvek_sim_reference ALL DEPENDS ${TOLVEK_MAN_PAGE} ${TOLVEK_BASH_COMPLETION})
  install(FILES ${TOLVEK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${TOLVEK_BASH_COMPLETION}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# The installed program finds the installed plug-in from its own folder: the path from one
# to the other, the same under any prefix, is built into it (pluginPlaces), empty where
# they are one folder.
cmake_path(ABSOLUTE_PATH TOLVEK_INSTALL_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} NORMALIZE
  OUTPUT_VARIABLE program_folder)
cmake_path(ABSOLUTE_PATH TOLVEK_INSTALL_PLUGINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} NORMALIZE
  OUTPUT_VARIABLE plugin_folder)
file(RELATIVE_PATH plugin_from_program ${program_folder} ${plugin_folder})
target_compile_definitions(tolvek_sim_options PRIVATE
  TOLVEK_PLUGIN_FROM_PROGRAM="${plugin_from_program}")
