# Writes a C++ source that holds a text file as a NUL-terminated char array.
# Called in script mode: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P EmbedText.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\nnamespace platform {\nnamespace gdi {\nextern const unsigned char ${NAME}[];\nconst unsigned char ${NAME}[] = {${bytes}0};\n}  // namespace gdi\n}  // namespace platform\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
