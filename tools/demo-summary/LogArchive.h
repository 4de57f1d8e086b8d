// The entries of a ZIP archive, as the statistics server received the setup's log archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class LogArchive {
public:
    struct Entry {
        std::string name;
        uint64_t size = 0;        // uncompressed
        uint64_t compressed = 0;  // as stored
    };

    // False with a message when the file is no readable ZIP archive.
    static bool List(const std::string& path, std::vector<Entry>* entries, std::string* error);
    // The uncompressed content of one entry; false when it is missing or unreadable.
    static bool Read(const std::string& path, const std::string& name, std::string* content);
};
