// Certificate checks shared by every transfer of the process: peers and host names are
// always verified against one trust store, the system's CAs and the extra CA files the
// settings name (a test CA, or a release QA CA).
#pragma once

#include <string>

// An empty path removes the extra CA. Without a call, the environment variable
// CV_DOWNLOAD_CA_FILE is used when it is set.
void SetDownloadCaFile(const std::string& path);
std::string GetDownloadCaFile();
// The statistics' extra CA, joined into the same store. Without a call, the environment
// variable CV_STATS_CA_FILE is used when it is set.
void SetStatsCaFile(const std::string& path);
std::string GetStatsCaFile();

// Sets verification options on a CURL easy handle (void* keeps curl out of this header);
// false when this libcurl refuses one of them.
bool ApplyTlsVerification(void* curlHandle);
