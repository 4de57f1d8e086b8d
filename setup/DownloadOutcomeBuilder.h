// The download's figures for the statistics, read from a downloader that has ended:
// every mirror, the mirrors used with their kilobytes and switch reasons, the CDN
// share and the error details.
#pragma once

#include "download/IDownloader.h"
#include "stats/StatsTypes.h"

DownloadOutcome BuildDownloadOutcome(IDownloader& downloader, int result);
