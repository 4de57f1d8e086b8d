// The process entry of the setup: opens the install log, reads the developers' debug
// settings, runs the one setup dialog modally and tears down what it created. The
// command line is never read.
#pragma once

#include "platform/win32.h"

class SetupDlg;

// The whole run; returns the exit code, always 0.
int RunSetup(HINSTANCE instance);

// The process-wide holder of the setup dialog: at most one object; storing a new one
// deletes the previous one.
void StoreSetupDialog(SetupDlg* dialog);
SetupDlg* CurrentSetupDialog();
SetupDlg* TakeSetupDialog();

INT_PTR CALLBACK SetupDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
