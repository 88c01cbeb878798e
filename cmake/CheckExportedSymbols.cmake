# Compares the symbols a shared library exports (nm -D, demangled, one entry
# per name) with the list kept in the repository; fails, naming the
# differences, when they differ. With -DUPDATE=ON it writes the list instead.
# ACTUAL, when given, receives what the library exports (to compare or copy).
# usage: cmake -DLIB=lib.so -DLIST=exported-symbols.txt -DNM=nm [-DACTUAL=file] [-DUPDATE=ON]
#          -P CheckExportedSymbols.cmake
if(NOT NM)
  set(NM nm)
endif()
execute_process(COMMAND ${NM} -D --defined-only -C ${LIB}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIB}: ${err}")
endif()
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
set(actual "")
foreach(line IN LISTS lines)
  # "ADDRESS TYPE NAME"; the name may hold spaces.
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    list(APPEND actual "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES actual)
list(SORT actual)
string(REPLACE ";" "\n" text "${actual}")
if(ACTUAL)
  file(WRITE ${ACTUAL} "${text}\n")
endif()
if(UPDATE)
  file(WRITE ${LIST} "${text}\n")
  list(LENGTH actual count)
  message(STATUS "wrote ${count} symbols to ${LIST}")
  return()
endif()
file(STRINGS ${LIST} expected)
list(SORT expected)
set(added ${actual})
list(REMOVE_ITEM added ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${actual})
if(added OR missing)
  string(REPLACE ";" "\n  + " added_text "${added}")
  string(REPLACE ";" "\n  - " missing_text "${missing}")
  message(FATAL_ERROR "the exported symbols of ${LIB} differ from ${LIST}:\n"
                      "  + ${added_text}\n  - ${missing_text}\n"
                      "A deliberate change of the public API rewrites the list (see veltservice/CMakeLists.txt);"
                      " what the library exports now: ${ACTUAL}")
endif()
