# Writes OUT, a C++ source holding the text of IN.
file(READ ${IN} text)
file(WRITE ${OUT} "// Generated from data/schema.sql; do not edit.\n"
  "#include \"tools/mkdb/InstalledSchema.h\"\n"
  "std::string_view orvo::mkdb::InstalledSchema() {\n"
  "  return R\"orvo_schema(${text})orvo_schema\";\n"
  "}\n")
