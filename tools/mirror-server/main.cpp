// mirror-server: serves one file from one or more loopback mirrors with configurable faults, for
// the download engine's tests, benchmarks and demo.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "tools/mirror-server/MirrorListener.h"
#include "tools/mirror-server/ServerOptions.h"

using namespace mirrorserver;

namespace {

// Written to a temporary name and renamed, so a reader never sees half of it.
bool WriteReadyFile(const std::string& path, const std::string& text) {
    // The temporary name is in the same folder as the target, which keeps the rename within one
    // file system.
    std::string temp = path + ".tmp";
    {
        // The inner block closes the stream before the rename. A failed open also shows up at the
        // flush, since the stream is then already in a failed state.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

// Exits with 2 for bad options, 1 when something cannot be opened or written, and 0 after a stop
// signal. The context and io are declared before the listeners built from them, so they are
// destroyed after them.
int main(int argc, char** argv) {
    ServerOptions options;
    std::string error;
    if (!ServerOptions::Parse(argc, argv, &options, &error)) {
        std::cerr << "mirror-server: " << error << "\n" << ServerOptions::Usage();
        return 2;
    }
    ServerContext context;
    if (!context.file.Open(options.file, &error)) {
        std::cerr << "mirror-server: " << error << "\n";
        return 1;
    }
    context.urlPath = options.urlPath;
    if (!options.requestLog.empty() && !context.requestLog.Open(options.requestLog, &error)) {
        std::cerr << "mirror-server: " << error << "\n";
        return 1;
    }
    // One state per mirror, in command-line order: the index given to each listener below counts
    // in the same order.
    for (const auto& desc : options.mirrors) {
        context.mirrors.push_back(std::make_unique<MirrorState>(desc));
    }

    boost::asio::io_context io(options.threads);
    std::vector<std::unique_ptr<MirrorListener>> listeners;
    std::string ready;
    // Opens every listener before any is started, so one that fails ends the program before any
    // mirror serves.
    for (size_t i = 0; i < options.mirrors.size(); ++i) {
        listeners.push_back(std::make_unique<MirrorListener>(io, context, i, options.mirrors[i]));
        if (!listeners.back()->Open(&error)) {
            std::cerr << "mirror-server: " << error << "\n";
            return 1;
        }
        ready += listeners.back()->BaseUrl() + "\n";
    }
    for (auto& listener : listeners) listener->Start();

    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    // Stopping io makes run() return in every thread, which lets the joins at the end finish.
    signals.async_wait([&io](boost::system::error_code, int) { io.stop(); });

    // Comes after all the opens, so a reader who finds the file knows that each URL in it belongs
    // to an opened listener.
    if (!options.readyFile.empty() && !WriteReadyFile(options.readyFile, ready)) {
        std::cerr << "mirror-server: cannot write " << options.readyFile << "\n";
        return 1;
    }
    std::cout << ready << std::flush;

    std::vector<std::thread> threads;
    // Counts from 1 because the main thread also runs io: --threads 2 starts one extra thread.
    for (int i = 1; i < options.threads; ++i) threads.emplace_back([&io] { io.run(); });
    io.run();
    for (auto& thread : threads) thread.join();
    return 0;
}
