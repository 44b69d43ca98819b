# cmake -DINPUT=FILE -DOUTPUT=HEADER -P EmbedText.cmake: writes HEADER with FILE's text
# as `EmbeddedSettingsSchema`, byte for byte: every byte a hex escape (no character of
# the text can end the literal), in pieces of 4000 bytes that every compiler takes.
file(READ "${INPUT}" text HEX)
string(LENGTH "${text}" length)
set(pieces "")
set(offset 0)
while(offset LESS length)
  string(SUBSTRING "${text}" ${offset} 8000 piece)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" piece "${piece}")
  string(APPEND pieces "    \"${piece}\"\n")
  math(EXPR offset "${offset} + 8000")
endwhile()
file(WRITE "${OUTPUT}.tmp" "#pragma once\n// Made by the build from ${INPUT}; do not edit.\n#include <string_view>\n\nnamespace telvaran {\ninline constexpr std::string_view EmbeddedSettingsSchema =\n${pieces};\n}  // namespace telvaran\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
