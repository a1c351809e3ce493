# Writes OUTPUT, a C++ source that includes HEADER and defines in NAMESPACE each name of
# ENTRIES (name|file|name|file|...) as a `const char* const` holding the file's text as a
# raw string, byte for byte. Fails, naming the file, when a file holds the raw string's end.
# ROOT is the top of the tree, which the source's comment names the files from. Run by the
# build (cmake/Embed.cmake): cmake -DOUTPUT=... -DROOT=... -DNAMESPACE=... -DHEADER=...
# -DENTRIES=... -P EmbedFiles.cmake
set(delimiter "tolvek-embed")
string(REPLACE "|" ";" entries "${ENTRIES}")
list(LENGTH entries count)
set(names "")
set(definitions "")
set(at 0)
while(at LESS count)
  math(EXPR next "${at} + 1")
  list(GET entries ${at} name)
  list(GET entries ${next} file)
  math(EXPR at "${at} + 2")
  file(READ "${file}" text)
  string(FIND "${text}" ")${delimiter}\"" end)
  if(NOT end EQUAL -1)
    message(FATAL_ERROR "${file} holds )${delimiter}\", which would end the raw string "
                        "that embeds it: change the file, or the delimiter in "
                        "${CMAKE_CURRENT_LIST_FILE}")
  endif()
  file(RELATIVE_PATH shown "${ROOT}" "${file}")
  string(APPEND names " ${shown}")
  string(APPEND definitions
         "\nconst char* const ${name} = R\"${delimiter}(${text})${delimiter}\";\n")
endwhile()
file(WRITE "${OUTPUT}"
     "// Made by the build (cmake/Embed.cmake) from${names}: each file's text.\n"
     "#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n${definitions}\n"
     "}  // namespace ${NAMESPACE}\n")
