// What each listed mirror of the demo stage is ("healthy", "trickling", ...), by the host
// that the statistics record names it with, from the stage's environment file.
#pragma once

#include <string>
#include <utility>
#include <vector>

class StageMirrors {
public:
    // False when the file holds no mirror list.
    bool Load(const std::string& envFile);
    // "" for a host the stage did not list.
    std::string KindOf(const std::string& host) const;
    // The stage's address of a mirror as a record names it: the record names the CDN
    // fallback by its provider's domain suffix, the stage by its host and port.
    std::string AddressOf(const std::string& host) const;
    // The address and, in parentheses, the kind: "127.0.0.15:4002 (trickling)".
    std::string Label(const std::string& host) const;
    // host and kind of every listed mirror, in manifest order.
    const std::vector<std::pair<std::string, std::string>>& All() const { return mirrors; }

    // The host of a mirror URL as the engine names it: between the scheme and "/download/".
    static std::string HostOf(const std::string& url);

private:
    std::vector<std::pair<std::string, std::string>> mirrors;
};
