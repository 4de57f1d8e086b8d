/*
 * Adds " (x64)" to a key name only when x64Mode is set.
 */
#include "setup/WebsiteSmallDownloader.h"

std::string WebsiteSmallDownloader::DecorateKeyName(const std::string& name) {
    return x64Mode ? name + " (x64)" : name;
}
