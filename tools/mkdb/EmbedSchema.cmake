# Writes OUT, a C++ source whose function orvo::mkdb::FUNC() returns the text
# of IN.
file(READ ${IN} text)
file(WRITE ${OUT} "// Generated from ${NAME}; do not edit.\n"
  "#include \"tools/mkdb/InstalledSchema.h\"\n"
  "std::string_view orvo::mkdb::${FUNC}() {\n"
  "  return R\"orvo_schema(${text})orvo_schema\";\n"
  "}\n")
