#include "setup/FinishWebPages.h"

#include "app/AnsiText.h"
#include "app/ILog.h"
#include "install/ShellLaunch.h"
#include "platform/win32.h"

namespace {

// Changes ASCII capitals alone, whatever the locale; bytes of other characters pass through
// untouched.
std::string Lower(std::string text) {
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string WithoutDots(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '.') out += c;
    }
    return out;
}

// Inserted text is not scanned again, so `with` may itself contain `what`; the callers rely on
// this, as their replacement for "?" starts with "?".
std::string ReplaceEvery(const std::string& text, char what, const std::string& with) {
    std::string out;
    for (char c : text) {
        if (c == what) {
            out += with;
        } else {
            out += c;
        }
    }
    return out;
}

// Base64 text can contain "+", "/" and "=", which have a meaning of their own in a query, hence
// the second encoding. Empty optional values leave out the whole parameter.
std::string ClientQuery(const WebPageContext& context) {
    std::string query = "client_m=" + UrlEncode(Base64Encode(context.machineId));
    if (!context.email.empty()) query += "&client_e=" + UrlEncode(Base64Encode(context.email));
    if (!context.clientToken.empty()) query += "&client_t=" + UrlEncode(context.clientToken);
    return query;
}

}  // namespace

std::string UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: 0xC3 then gives index 12 and 3, so "%C3", where a negative char
    // would index outside kHex.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string AddClientParams(const std::string& address, const WebPageContext& context) {
    if (address.find('?') == std::string::npos) return address + "?" + ClientQuery(context);
    return ReplaceEvery(address, '?', "?" + ClientQuery(context) + "&");
}

std::string AddCampaignParams(const std::string& address, const WebPageContext& context, bool popup,
                              int kind, const std::string& suffix) {
    std::string result = address;
    if (result.find('?') == std::string::npos) result += "?";
    const std::string root = Lower(context.rootName);
    const std::string key = Lower(context.productKey);
    std::string text = "?c_bm=" + root + "&c_app=" + key +
                       "&c_sys=" + (context.x64Mode ? "x64" : "x86") +
                       (popup ? "&c_dt=popup" : "&c_dt=click") + "&c_wh=install";
    // An address that brings its own c_ad keeps it. The search needs the leading "&", which even a
    // first parameter has once AddClientParams has run: "page?c_ad=x" is
    // "page?client_m=...&c_ad=x" by then.
    if (result.find("&c_ad=") == std::string::npos) {
        text += "&c_ad=" + root + "_" + key;
        if (kind == 1) text += "_thankyou";
        if (kind == 2) text += "_intsall_old";
        if (kind == 3) text += "_" + suffix;
    }
    text += "&c_ver=" + WithoutDots(context.headerVersion) + "&";
    return ReplaceEvery(result, '?', text);
}

std::string AddChannelParam(const std::string& address, const WebPageContext& context) {
    if (context.channel.empty()) return address;
    const std::string text = "?c_app_from=" + context.channel;
    if (address.find('?') == std::string::npos) return address + text;
    return ReplaceEvery(address, '?', text + "&");
}

std::string BuildFinishPageAddress(const IProductConfig& config, const WebPageContext& context,
                                   bool oldEntry) {
    std::string address;
    if (oldEntry) {
        address = context.x64Mode ? config.GetUpgradeUrl64() : config.GetUpgradeUrl();
    } else {
        address = context.x64Mode ? config.GetThankYouUrl64() : config.GetThankYouUrl();
    }
    // The version is appended to the configured address as plain text before any parameter, so it
    // must come ahead of the calls that add a "?".
    address += context.headerVersion;
    address = AddClientParams(address, context);
    address = AddCampaignParams(address, context, true, oldEntry ? 2 : 1, std::string());
    return AddChannelParam(address, context);
}

std::string BuildLinkAddress(const std::string& base, const std::string& setupVersion,
                             const WebPageContext& context) {
    std::string address = AddClientParams(base + setupVersion, context);
    address = AddCampaignParams(address, context, false, 0, std::string());
    return AddChannelParam(address, context);
}

std::string MaskClientToken(const std::string& address, const WebPageContext& context) {
    if (context.clientToken.empty()) return address;
    // Must be encoded exactly as in ClientQuery, since the search compares the finished text.
    const std::string value = "client_t=" + UrlEncode(context.clientToken);
    std::string out = address;
    for (size_t at = out.find(value); at != std::string::npos; at = out.find(value, at)) {
        out.replace(at, value.size(), "client_t=***");
        // 12 is the length of "client_t=***", so the search resumes right behind the mask.
        at += 12;
    }
    return out;
}

bool ShowFinishWebPage(bool isNewInstall, bool oldEntry, const IProductConfig& config,
                       const WebPageContext& context, int& shellResult) {
    WriteLog("ShowFinishWebPage bNewFlag(%d)", isNewInstall ? 1 : 0);
    // After an update `shellResult` keeps the caller's value.
    if (!isNewInstall) return false;
    WriteLog("ShowFinishWebPage : bNewFlag.\n");
    const std::string address = BuildFinishPageAddress(config, context, oldEntry);
    WriteLog("thankyou url: %s\n", MaskClientToken(address, context).c_str());
    shellResult = OpenWebPage(address);
    WriteLog("ShellExecute return : %d\n", shellResult);
    return true;
}

int OpenWebPage(const std::string& address) { return OpenAddressAsShellUser(AnsiToWide(address)); }
