// GetAdaptersInfo over the host's adapter list, with the IP Helper's buffer protocol:
// the whole linked list lives inside the caller's buffer.
#include "platform/net/NetAdapters.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstring>

namespace {

const UINT kTypeEthernet = 6;  // MIB_IF_TYPE_ETHERNET

// Cuts text that is too long and always terminates it. size must be at least 1, or size - 1 would
// wrap.
void CopyText(char* out, size_t size, const std::string& text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

void Fill(IP_ADAPTER_INFO& info, const platform::NetAdapter& a) {
    // Clears the whole record first, so fields not set below read as zero and Next starts out
    // null.
    std::memset(&info, 0, sizeof(info));
    info.ComboIndex = a.index;
    info.Index = a.index;
    CopyText(info.AdapterName, sizeof(info.AdapterName), a.name);
    CopyText(info.Description, sizeof(info.Description), a.name);
    // The length is capped at the array's size and then limits the copy, so a longer hardware
    // address is cut.
    info.AddressLength =
        static_cast<UINT>(std::min<size_t>(a.address.size(), MAX_ADAPTER_ADDRESS_LENGTH));
    std::memcpy(info.Address, a.address.data(), info.AddressLength);
    info.Type = kTypeEthernet;
    CopyText(info.IpAddressList.IpAddress.String, sizeof(info.IpAddressList.IpAddress.String),
             "0.0.0.0");
    CopyText(info.IpAddressList.IpMask.String, sizeof(info.IpAddressList.IpMask.String), "0.0.0.0");
    CopyText(info.GatewayList.IpAddress.String, sizeof(info.GatewayList.IpAddress.String),
             "0.0.0.0");
    CopyText(info.GatewayList.IpMask.String, sizeof(info.GatewayList.IpMask.String), "0.0.0.0");
}

}  // namespace

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO info, ULONG* size) {
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    std::vector<platform::NetAdapter> adapters = platform::ListNetAdapters();
    if (adapters.empty()) return ERROR_NO_DATA;
    ULONG needed = static_cast<ULONG>(adapters.size() * sizeof(IP_ADAPTER_INFO));
    // Callers may ask with a null buffer first, then allocate and call again. Three adapters need
    // three records' worth of bytes. The list is read afresh each time, so the second call can
    // still find the buffer too small.
    if (info == nullptr || *size < needed) {
        *size = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    for (size_t i = 0; i < adapters.size(); ++i) {
        Fill(info[i], adapters[i]);
        // The links point into the caller's buffer, so copying the records elsewhere leaves them
        // pointing at the old place.
        info[i].Next = i + 1 < adapters.size() ? &info[i + 1] : nullptr;
    }
    return ERROR_SUCCESS;
}
