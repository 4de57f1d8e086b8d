// The setup's entry point. The command line is ignored: every run is interactive.
#include "app/SetupEntry.h"
#include "platform/win32.h"

#ifdef CV_DEMO_BUILD
#include "demo/DemoHooks.h"
#endif
#ifdef CV_TRUST_CA_VARIABLES
#include "net/CaVariables.h"
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
#ifdef CV_DEMO_BUILD
    ApplyDemoOverrides();
#endif
#ifdef CV_TRUST_CA_VARIABLES
    TrustCaVariables();
#endif
    return RunSetup(instance);
}

#ifndef _WIN32
int main() { return wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWNORMAL); }
#endif
