// Test CA files for builds that talk to our own servers with a private CA: the demo, and
// the Windows build of the Wine journeys. A release build never calls this, so no setting
// of the user's environment can add a trusted authority to it.
#pragma once

// Trusts the extra CA files named by CV_DOWNLOAD_CA_FILE (mirrors) and CV_STATS_CA_FILE
// (statistics). Call first thing in the entry, before any transfer.
void TrustCaVariables();
