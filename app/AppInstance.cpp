/*
 * Holds one module handle in an atomic, null until SetAppInstance stores it.
 */
#include "app/AppInstance.h"

#include <atomic>

namespace {
std::atomic<HINSTANCE> appInstance{nullptr};
}

HINSTANCE GetAppInstance() { return appInstance.load(); }

void SetAppInstance(HINSTANCE instance) { appInstance.store(instance); }
