// Everything that names the product, its files, addresses and colours.
#pragma once

#include "platform/win32.h"

#include <string>

class IProductConfig {
public:
    virtual ~IProductConfig() = default;

    virtual std::string GetRootName() const = 0;
    virtual std::string GetProductName() const = 0;
    virtual std::string GetKeyName() const = 0;
    virtual std::string GetFolderName() const = 0;
    virtual std::string GetProductId() const = 0;
    virtual std::string GetProductId64() const = 0;
    virtual std::string GetUninstallKeyName() const = 0;
    virtual std::string GetMainExe() const = 0;
    virtual std::string GetMainExe64() const = 0;
    // 16: the product is 64-bit only; 17: it follows the system; otherwise 32-bit.
    virtual int GetPlatform() const = 0;
    // Bits: 1 pre-Vista, 2 Vista, 4 Win7, 8 Win8, 16 Win8.1, 32 Win10, 64 Win11.
    virtual int GetSupportedSystems() const = 0;
    virtual std::string GetProductKey() const = 0;
    virtual std::string GetDomain() const = 0;
    virtual std::string GetStatsUrl() const = 0;
    virtual std::string GetWebHost() const = 0;
    virtual std::string GetTermsUrl() const = 0;
    virtual std::string GetPrivacyUrl() const = 0;
    virtual std::string GetOldUninstallName() const = 0;
    virtual std::string GetThankYouUrl() const = 0;
    virtual std::string GetThankYouUrl64() const = 0;
    virtual std::string GetUpgradeUrl() const = 0;
    virtual std::string GetUpgradeUrl64() const = 0;
    // Twelve colours: text, border and fill, each normal, hover, pressed, disabled.
    virtual void GetButtonColors(COLORREF colors[12]) const = 0;
    // Download texts, caption line, information line, failure text.
    virtual void GetTextColors(COLORREF colors[4]) const = 0;
    // The user-profile service, production and test hosts ("https://host").
    virtual std::string GetUserInfoHost() const = 0;
    virtual std::string GetUserInfoTestHost() const = 0;
};
