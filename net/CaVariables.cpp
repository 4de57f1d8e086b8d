/*
 * Copies two environment variables into the TLS settings; an unset one leaves its setting as it
 * was.
 */
#include "net/CaVariables.h"

#include "net/TlsSettings.h"

#include <cstdlib>

void TrustCaVariables() {
    const char* download = std::getenv("CV_DOWNLOAD_CA_FILE");
    if (download != nullptr) SetDownloadCaFile(download);
    const char* stats = std::getenv("CV_STATS_CA_FILE");
    if (stats != nullptr) SetStatsCaFile(stats);
}
