#include "app/ProductConfig.h"

#include "app/ClipvaneProductConfig.h"
#include "sysinfo/WindowsVersion.h"

#include <atomic>

namespace {

std::shared_ptr<IProductConfig>& Holder() {
    static std::shared_ptr<IProductConfig> config = std::make_shared<ClipvaneProductConfig>();
    return config;
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

}  // namespace

std::shared_ptr<IProductConfig> GetProductConfig() { return std::atomic_load(&Holder()); }

void SetProductConfigForTesting(std::shared_ptr<IProductConfig> config) {
    std::atomic_store(&Holder(), std::move(config));
}

std::wstring GetProductNameW() { return Widen(GetProductConfig()->GetProductName()); }

std::string GetProductFolderPath() {
    auto config = GetProductConfig();
    std::string root = config->GetRootName();
    if (root.empty()) return config->GetFolderName();
    return root + platform::kPathSeparatorA + config->GetFolderName();
}

std::wstring GetProductFolderPathW() { return Widen(GetProductFolderPath()); }

bool IsProduct64Bit() {
    int kind = GetProductConfig()->GetPlatform();
    return kind == 16 || (kind == 17 && Is64BitSystem());
}
