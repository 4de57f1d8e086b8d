// Standard Base64 (with "=" padding, no line breaks).
#pragma once

#include <string>

std::string Base64Encode(const std::string& data);
// Decoding stops at the first "=" or at the first character outside the alphabet.
std::string Base64Decode(const std::string& text);
