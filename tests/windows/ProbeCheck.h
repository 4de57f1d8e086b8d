// What every probe reports: one line per thing it checks, then PASS or FAIL.
#pragma once

#include <string>

// Prints "ok: what" or "FAILED: what" and counts the failures.
void Check(bool holds, const char* what);
// Prints PASS or FAIL for the checks so far; the probe's exit code.
int Verdict();
// A folder in the temporary folder whose name is Cyrillic and Chinese, outside any one
// ANSI code page; made if it is not there.
std::wstring UnicodeTempFolder();
