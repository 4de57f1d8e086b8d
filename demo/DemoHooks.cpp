/*
 * Switches the program to its demo behaviour: a call at startup swaps in the demo configuration
 * and, by environment variable, page pictures and resource files. The page hook it registers hands
 * page events to the one DemoPageShots object, whose thread a last call ends.
 */
#include "demo/DemoHooks.h"

#include "app/ProductConfig.h"
#include "demo/DemoPageShots.h"
#include "demo/DemoProductConfig.h"
#include "demo/ResourceFolder.h"
#include "net/CaVariables.h"
#include "setup/PageObserver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

void ApplyDemoOverrides() {
    SetProductConfigForTesting(std::make_shared<DemoProductConfig>());
    TrustCaVariables();
    const char* shots = std::getenv("CV_DEMO_SHOTS");
    if (shots != nullptr && *shots != 0) SetPageObserver(DemoPageShot);
    const char* folder = std::getenv("CV_RESOURCE_OVERRIDES");
    if (folder == nullptr || *folder == 0) return;
    std::string error;
    int count = LoadResourceFolder(folder, &error);
    // A negative count means failure, which is only logged: startup goes on.
    if (count < 0)
        std::fprintf(stderr, "demo: resources of %s not loaded: %s\n", folder, error.c_str());
}

void DemoPageShot(HWND window, int page) {
    if (page == kPageWindowClosing) {
        DemoPageShots::Instance().WindowClosing(window);
        return;
    }
    DemoPageShots::Instance().Request(window, page);
}

void FinishDemoPageShots() { DemoPageShots::Instance().Finish(); }
