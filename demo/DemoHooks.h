// What only the demo build does. The demo's manifests are made when its servers start,
// so the build cannot embed them: they come from a folder at run time instead.
#pragma once

#include "platform/win32.h"

// Installs the demo product configuration, trusts the extra CA files named by
// CV_DOWNLOAD_CA_FILE and CV_STATS_CA_FILE, follows the pages for DemoPageShot when
// CV_DEMO_SHOTS is set, and replaces resources with the files of the
// folder named by CV_RESOURCE_OVERRIDES: "<type>-<id>[.ext]" (xml-501.xml, txt-503.txt;
// type "string" is a string resource). Call first thing in the entry, before any thread.
void ApplyDemoOverrides();

// With CV_DEMO_SHOTS naming a folder, saves a PNG of `window` shortly after it switched to
// `page` (once the new page has been painted): NN-page<page>.png, numbered in order. A
// window that closes first (kPageWindowClosing) waits for its pictures still settling.
void DemoPageShot(HWND window, int page);

// Ends the picture thread; shots still waiting are dropped (their window is closing) and
// later calls of DemoPageShot save nothing.
void FinishDemoPageShots();
