# The two schemas of the database, made from the one source data/schema.sql.in
# when the build is configured (and again whenever that file changes):
# ${ORVO_SCHEMA_DIR}/schema.sql for the local file and
# ${ORVO_SCHEMA_DIR}/schema-server.sql for the database server. orvo-mkdb
# builds both in; the tests and benchmarks read them from there.
#
# The source's notation (its first comment block, which stays out of both):
#   a word in braces, {WORD}, is filled in from the table of that block,
#   whose lines read "--   {WORD}  file's-word  server's-word";
#   a line ending in "-- server only" or "-- file only" goes to that engine
#   alone, without the mark.
# A word in braces that the table does not name stops the configuration.

set(ORVO_SCHEMA_SOURCE ${CMAKE_SOURCE_DIR}/data/schema.sql.in)
set(ORVO_SCHEMA_DIR ${CMAKE_BINARY_DIR}/schema)

# Writes the schema of engine ("file" or "server") made from source to out;
# out is touched only when its text changes, so nothing rebuilds for nothing.
function(orvo_schema_for engine source out)
  file(READ ${source} text)
  # The source's own notes end at the first blank line.
  string(FIND "${text}" "\n\n" notesEnd)
  if(notesEnd EQUAL -1)
    message(FATAL_ERROR "${source}: no blank line after the notes that open it")
  endif()
  string(SUBSTRING "${text}" 0 ${notesEnd} notes)
  math(EXPR bodyStart "${notesEnd} + 2")
  string(SUBSTRING "${text}" ${bodyStart} -1 body)

  # Lines for the other engine go; this engine's lose their mark.
  if(engine STREQUAL "file")
    set(other "server")
  else()
    set(other "file")
  endif()
  string(REGEX REPLACE "[^\n]*-- ${other} only *\n" "" body "${body}")
  string(REGEX REPLACE " *-- ${engine} only *\n" "\n" body "${body}")
  if(body MATCHES "-- (file|server) only")
    message(FATAL_ERROR "${source}: an engine's mark that does not end its line")
  endif()

  # The dialect words.
  string(REGEX MATCHALL "\n--[ ]+{[A-Z0-9_]+}[ ]+[^ \n]+[ ]+[^ \n]+" words "${notes}")
  foreach(line IN LISTS words)
    string(REGEX MATCH "{([A-Z0-9_]+)}[ ]+([^ \n]+)[ ]+([^ \n]+)" _ "${line}")
    if(engine STREQUAL "file")
      set(spelling ${CMAKE_MATCH_2})
    else()
      set(spelling ${CMAKE_MATCH_3})
    endif()
    string(REPLACE "{${CMAKE_MATCH_1}}" "${spelling}" body "${body}")
  endforeach()
  string(REGEX MATCH "{[A-Za-z0-9_]+}" unknown "${body}")
  if(unknown)
    message(FATAL_ERROR "${source}: ${unknown} is not in the table of dialect words")
  endif()

  file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${source})
  file(WRITE ${out}.new "-- Made from ${name} for the ${engine} engine; edit that file, not this one.\n\n${body}")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  file(REMOVE ${out}.new)
endfunction()

orvo_schema_for(file ${ORVO_SCHEMA_SOURCE} ${ORVO_SCHEMA_DIR}/schema.sql)
orvo_schema_for(server ${ORVO_SCHEMA_SOURCE} ${ORVO_SCHEMA_DIR}/schema-server.sql)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVO_SCHEMA_SOURCE})
