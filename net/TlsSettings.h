// Certificate checks shared by every transfer of the process: peers and host names are
// always verified against one trust store, the system's CAs and the extra CA files the
// settings name (a test CA, or a release QA CA).
#pragma once

#include <string>

// An empty path (the start) is no extra CA. Only tools, tests and the demo build name one:
// a release trusts the system's CAs alone.
void SetDownloadCaFile(const std::string& path);
std::string GetDownloadCaFile();
// The statistics' extra CA, joined into the same store.
void SetStatsCaFile(const std::string& path);
std::string GetStatsCaFile();

// Sets verification options on a CURL easy handle (void* keeps curl out of this header);
// false when this libcurl refuses one of them.
bool ApplyTlsVerification(void* curlHandle);
