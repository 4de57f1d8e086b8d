/*
 * Sets a proxy and its optional credentials on a libcurl handle.
 */
#include "download/transfer/ProxyOption.h"

#include <curl/curl.h>

void ProxyOption::Apply(void* curl, const DownloadProxy& proxy) {
    if (proxy.url.empty()) return;
    // libcurl copies both strings, so proxy may go after this call.
    curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_PROXY, proxy.url.c_str());
    if (!proxy.userPassword.empty()) {
        curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_PROXYUSERPWD,
                         proxy.userPassword.c_str());
    }
}
