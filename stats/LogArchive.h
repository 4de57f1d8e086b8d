// The ZIP archive of log files attached to a failed run's close record.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class LogArchive {
public:
    // (file on disk, name in the archive); missing files are left out.
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // The most of one file an archive takes.
    static constexpr size_t kMaxEntryBytes = 4 * 1048576;

    // Writes a deflated archive of the entries that exist: at most kMaxEntryBytes of each,
    // no links; what is left out is logged. False when none could be written (no archive
    // is left behind then).
    static bool Create(const std::string& zipPath, const Entries& entries);
    // The entries the close record carries: "devcon.log" of the temporary folder and the
    // reporter's log file as "install.log".
    static Entries CloseReportEntries(const std::string& logPath);
};
