# Writes OUT, a C++ source defining kEmuDefaultProfileText with the text of IN.
file(READ ${IN} text)
string(FIND "${text}" ")velt_profile\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter )velt_profile\"")
endif()
file(WRITE ${OUT}.tmp
  "// Generated from profiles/default.json; do not edit.\n"
  "namespace veltemu {\n"
  "extern const char kEmuDefaultProfileText[];\n"
  "const char kEmuDefaultProfileText[] = R\"velt_profile(${text})velt_profile\";\n"
  "}  // namespace veltemu\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.tmp ${OUT})
file(REMOVE ${OUT}.tmp)
