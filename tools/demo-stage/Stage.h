// Everything the demo and the end-to-end tests run against: the padded release, its
// manifests, the loopback mirrors and the statistics server.
#pragma once

#include "ChildProcess.h"
#include "StageOptions.h"

#include <cstdint>
#include <string>
#include <vector>

class Stage {
public:
    explicit Stage(StageOptions options) : options(std::move(options)) {}
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    ~Stage() { Stop(); }

    // Prepares and starts everything, then writes the environment file; false with a
    // message when any step fails (whatever was started is stopped again).
    bool Start(std::string* error);
    // A line per started part, for the terminal.
    std::string Describe() const;
    // False when a server ended by itself.
    bool Healthy();
    void Stop();

private:
    std::vector<std::string> MirrorKinds() const;
    bool PrepareRelease(std::string* error);
    bool StartMirrors(std::string* error);
    bool StartStats(std::string* error);
    bool WriteManifests(std::string* error);
    bool WriteEnvFile(std::string* error);
    std::string Path(const std::string& name) const { return options.work + "/" + name; }

    StageOptions options;
    std::string release;
    ChildProcess mirrorServer;
    ChildProcess statsServer;
    std::vector<std::string> mirrorNames;  // what each listed mirror is, in order
    std::vector<std::string> mirrorUrls;   // file URLs, as listed in the manifest
    std::vector<uint64_t> mirrorRates;     // bytes per second and connection, 0 = unlimited
    std::string controlUrl;                // a listener outside the manifest that always answers
    std::string statsHost;
};
