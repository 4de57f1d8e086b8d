// The proxy a caller set for a download, applied alike to every request of it: the
// manifest's fetch, the mirror probes and the range transfers. Without one, libcurl
// follows the standard proxy environment.
#pragma once

#include "download/IDownloader.h"

class ProxyOption {
public:
    // curl is a CURL easy handle; an empty proxy URL changes nothing.
    static void Apply(void* curl, const DownloadProxy& proxy);
};
