// The configuration of Clipvane. Host names are deployment values; a build for
// another deployment (the demo) defines CV_WEB_HOST, CV_STATS_HOST and CV_USER_HOST.
#pragma once

#include "app/ProductConfigBase.h"

// Supplies Clipvane's values for the configuration interface: short constants are answered inline,
// while addresses and button colours are defined in the source file. The uninstall names, upgrade
// addresses and text colours are not overridden here and come from ProductConfigBase.
class ClipvaneProductConfig : public ProductConfigBase {
public:
    std::string GetRootName() const override { return "Clipvane"; }
    std::string GetProductName() const override { return "Clipvane"; }
    std::string GetKeyName() const override { return "Clipvane"; }
    std::string GetFolderName() const override { return "Clipvane"; }
    std::string GetProductId() const override { return "1081"; }
    std::string GetProductId64() const override { return "1081"; }
    std::string GetMainExe() const override { return "Clipvane.exe"; }
    std::string GetMainExe64() const override { return "Clipvane64.exe"; }
    // With 16, IsProduct64Bit answers true without looking at the system.
    int GetPlatform() const override { return 16; }
    // 255 sets the low eight bits, which covers the seven systems that the interface lists (1 + 2
    // + 4 + 8 + 16 + 32 + 64 = 127).
    int GetSupportedSystems() const override { return 255; }
    std::string GetProductKey() const override { return "clipvane"; }
    std::string GetDomain() const override;
    std::string GetStatsUrl() const override;
    std::string GetWebHost() const override;
    std::string GetTermsUrl() const override;
    std::string GetPrivacyUrl() const override;
    std::string GetThankYouUrl() const override;
    std::string GetThankYouUrl64() const override;
    void GetButtonColors(COLORREF colors[12]) const override;
    std::string GetUserInfoHost() const override;
    std::string GetUserInfoTestHost() const override;
};
