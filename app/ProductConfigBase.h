// Defaults shared by the maker's products.
#pragma once

#include "app/IProductConfig.h"

// Gives derived products empty uninstall names and upgrade addresses and a default set of colours;
// the remaining members stay pure virtual, so only a derived class can be created.
class ProductConfigBase : public IProductConfig {
public:
    std::string GetUninstallKeyName() const override { return ""; }
    std::string GetOldUninstallName() const override { return ""; }
    std::string GetUpgradeUrl() const override { return ""; }
    std::string GetUpgradeUrl64() const override { return ""; }
    void GetButtonColors(COLORREF colors[12]) const override;
    void GetTextColors(COLORREF colors[4]) const override;
};
