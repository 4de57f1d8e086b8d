// The setup dialog this executable runs: the 64-bit product's uninstall entry always
// carries the " (x64)" suffix, whatever the product's platform kind.
#pragma once

#include "setup/SetupDlg.h"

class WebsiteSmallDownloader : public SetupDlg {
public:
    // The workers end before this dialog is torn down, as they call its virtual functions.
    ~WebsiteSmallDownloader() override { StopWork(); }
    std::string DecorateKeyName(const std::string& name) override;
};
