// The executable's instance handle, kept for resource loading.
#pragma once

#include "platform/win32.h"

HINSTANCE GetAppInstance();
void SetAppInstance(HINSTANCE instance);
