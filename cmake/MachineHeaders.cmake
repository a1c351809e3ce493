# tolvek_machine_headers(TARGET FOLDER HEADER PACKAGE WHAT): adds the machine's header-only
# library whose headers live in FOLDER/ (HEADER one of them, "CLI/CLI.hpp") to TARGET's
# include path, or fails configuring with a message that names WHAT needs it and PACKAGE,
# the Debian package that brings it. A cross build takes the headers from the machine too,
# but through a folder of the build that holds FOLDER/ alone: the whole /usr/include ahead of
# mingw's headers would give Windows sources the machine's.
function(tolvek_machine_headers target folder header package what)
  string(MAKE_C_IDENTIFIER "TOLVEK_${folder}_HEADERS" found)
  if(CMAKE_CROSSCOMPILING)
    find_path(${found} ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  else()
    find_path(${found} ${header})
  endif()
  if(NOT ${found})
    message(FATAL_ERROR "${what} needs ${package}, whose ${header} is missing: "
      "tools/install-deps.sh build installs it")
  endif()
  set(include ${${found}})
  if(CMAKE_CROSSCOMPILING)
    set(include ${CMAKE_BINARY_DIR}/machine-headers/${folder})
    file(MAKE_DIRECTORY ${include})
    file(CREATE_LINK ${${found}}/${folder} ${include}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} SYSTEM PRIVATE ${include})
endfunction()
