# Fails when a source of one folder includes a header of a folder it may not use: the
# layers of the README's Layout, kept by the build. Run as a script:
#   cmake -DROOT=<source dir> -DFOLDER=<folder, from ROOT> -DMAY_INCLUDE=<list>
#         [-DPRIVATE_HEADERS=TRUE] -P CheckIncludes.cmake
# MAY_INCLUDE lists what the folder may include besides its own headers and the standard
# library, separated by "|": folders ending in a slash ("testhost/"), or single headers ("box/BoxEdges.h").
# The libraries that take long to compile (Boost's Beast and Asio, CLI11) stay in the sources
# that use them: a header that includes one fails too, but in a folder of PRIVATE_HEADERS
# (the server's), whose headers only the folder's own sources may include.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" MAY_INCLUDE "${MAY_INCLUDE}")
file(GLOB sources ${ROOT}/${FOLDER}/*.h ${ROOT}/${FOLDER}/*.cpp ${ROOT}/${FOLDER}/*.in)
set(wrong "")
foreach(source IN LISTS sources)
  if(source MATCHES "\\.h$" AND NOT PRIVATE_HEADERS)
    file(STRINGS ${source} heavy REGEX "^[ \t]*#[ \t]*include[ \t]*<(boost|CLI)/")
    foreach(line IN LISTS heavy)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*(<[^>]*>).*" "\\1" included "${line}")
      file(RELATIVE_PATH shown ${ROOT} ${source})
      string(APPEND wrong "\n  ${shown} includes ${included}, which only a source may")
    endforeach()
  endif()
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    # A header named without a folder is one beside the source.
    if(NOT included MATCHES "/" OR included MATCHES "^${FOLDER}/[^/]+$")
      continue()
    endif()
    # A header that includes a library taking long to compile is its folder's own.
    if(EXISTS ${ROOT}/${included})
      file(STRINGS ${ROOT}/${included} heavy REGEX "^[ \t]*#[ \t]*include[ \t]*<(boost|CLI)/")
      if(heavy)
        file(RELATIVE_PATH shown ${ROOT} ${source})
        string(APPEND wrong "\n  ${shown} includes \"${included}\", which includes Beast, Asio "
          "or CLI11 and is for the sources beside it only")
        continue()
      endif()
    endif()
    set(allowed FALSE)
    foreach(entry IN LISTS MAY_INCLUDE)
      if(entry MATCHES "/$")
        string(FIND "${included}" "${entry}" at)
        if(at EQUAL 0)
          set(allowed TRUE)
        endif()
      elseif(included STREQUAL entry)
        set(allowed TRUE)
      endif()
    endforeach()
    if(NOT allowed)
      file(RELATIVE_PATH shown ${ROOT} ${source})
      string(APPEND wrong "\n  ${shown} includes \"${included}\"")
    endif()
  endforeach()
endforeach()

if(wrong)
  if(MAY_INCLUDE)
    string(REPLACE ";" ", " may "${MAY_INCLUDE}")
  else()
    set(may "nothing else")
  endif()
  message(FATAL_ERROR "${FOLDER}/ may include only its own headers and ${may}:${wrong}")
endif()
