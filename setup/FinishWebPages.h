// The web pages opened when the installation finishes (thank-you or upgrade page) and by
// the options panel's two links, with their campaign and client query parameters.
#pragma once

#include "app/IProductConfig.h"

#include "stats/Base64.h"

#include <string>

struct WebPageContext {
    std::string rootName;    // the configuration's root name
    std::string productKey;  // the configuration's product key
    bool x64Mode = false;
    std::string channel;        // "official"
    std::string headerVersion;  // the setup header's version, "1.2.2.1"
    std::string machineId;
    std::string email;        // the user's e-mail text; may be empty
    std::string clientToken;  // the statistics client token; empty until known
};

// Letters, digits and "-_.~" stay, a space becomes "+", every other byte "%XX".
std::string UrlEncode(const std::string& text);

// Each inserts its parameters directly after the "?" of the address; applied in the
// order client, campaign, channel they read channel, campaign, client, own query.
std::string AddClientParams(const std::string& address, const WebPageContext& context);
// kind 1: new installation, 2: after an older product, 3: "_" and `suffix`, else none.
std::string AddCampaignParams(const std::string& address, const WebPageContext& context, bool popup,
                              int kind, const std::string& suffix);
std::string AddChannelParam(const std::string& address, const WebPageContext& context);

// The finishing page's address: the thank-you (or, after an older product, the upgrade)
// page with the header version and all parameters.
std::string BuildFinishPageAddress(const IProductConfig& config, const WebPageContext& context,
                                   bool oldEntry);
// A link of the options panel: `base` with the setup version and all parameters.
std::string BuildLinkAddress(const std::string& base, const std::string& setupVersion,
                             const WebPageContext& context);

// The address with the client token's value hidden, for the log.
std::string MaskClientToken(const std::string& address, const WebPageContext& context);

// Opens the thank-you page after a new installation; nothing after an update. The
// shell's result goes to `shellResult`. True when a page was opened (or tried).
bool ShowFinishWebPage(bool isNewInstall, bool oldEntry, const IProductConfig& config,
                       const WebPageContext& context, int& shellResult);

// Opens an address in the browser; the shell's result (above 32 on success).
int OpenWebPage(const std::string& address);
