// Splitting a multipart/form-data body into its parts.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Header fields as received: name and value, in order, duplicates kept.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct FormPart {
    std::string name;
    std::string fileName;  // empty for a text field
    bool isFile = false;
    std::string contentType;  // empty when the part names none
    HeaderList headers;
    std::string content;
};

// The boundary named in a Content-Type value, or empty text.
std::string BoundaryOf(const std::string& contentType);
// False when the body is not a well-formed form with that boundary.
bool ParseMultipart(const std::string& body, const std::string& boundary,
                    std::vector<FormPart>& parts);
