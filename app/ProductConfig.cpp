/*
 * Keeps one shared configuration object and derives the names, the folder path and the 64-bit
 * decision from it at each call, so a replacement takes effect at the next call.
 */
#include "app/ProductConfig.h"

#include "app/AnsiText.h"
#include "app/ClipvaneProductConfig.h"
#include "sysinfo/WindowsVersion.h"

#include <atomic>

namespace {

// The pointer is read and replaced through the atomic shared_ptr functions, so a caller's copy
// keeps its object alive while another is stored.
std::shared_ptr<IProductConfig>& Holder() {
    static std::shared_ptr<IProductConfig> config = std::make_shared<ClipvaneProductConfig>();
    return config;
}

}  // namespace

std::shared_ptr<IProductConfig> GetProductConfig() { return std::atomic_load(&Holder()); }

void SetProductConfigForTesting(std::shared_ptr<IProductConfig> config) {
    std::atomic_store(&Holder(), std::move(config));
}

std::wstring GetProductNameW() { return AnsiToWide(GetProductConfig()->GetProductName()); }

std::string GetProductFolderPath() {
    // One copy serves both names, so they cannot come from two different configurations.
    auto config = GetProductConfig();
    std::string root = config->GetRootName();
    if (root.empty()) return config->GetFolderName();
    return root + platform::kPathSeparatorA + config->GetFolderName();
}

std::wstring GetProductFolderPathW() { return AnsiToWide(GetProductFolderPath()); }

bool IsProduct64Bit() {
    int kind = GetProductConfig()->GetPlatform();
    return kind == 16 || (kind == 17 && Is64BitSystem());
}
