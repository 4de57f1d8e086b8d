/*
 * Start-up only fills in the caller's version fields, clean-up does nothing, and the last error is
 * plain errno.
 */
#include "platform/win32.h"

#include <cerrno>
#include <cstring>

int WSAStartup(WORD version, LPWSADATA data) {
    if (data != nullptr) {
        std::memset(data, 0, sizeof(*data));
        data->wVersion = version;
        data->wHighVersion = MAKEWORD(2, 2);
    }
    return 0;
}

int WSACleanup() { return 0; }

int WSAGetLastError() { return errno; }
