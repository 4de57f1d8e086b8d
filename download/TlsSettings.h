// Certificate checks shared by every transfer: peers and host names are always
// verified against the system's CA store; a setting adds one more CA file (a test CA,
// or a release QA CA).
#pragma once

#include <string>

// An empty path removes the extra CA. Without a call, the environment variable
// CV_DOWNLOAD_CA_FILE is used when it is set.
void SetDownloadCaFile(const std::string& path);
std::string GetDownloadCaFile();

// Sets verification options on a CURL easy handle (void* keeps curl out of this header).
void ApplyTlsVerification(void* curlHandle);
