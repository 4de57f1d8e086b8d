#include "download/verify/VerifyRepairLoop.h"

#include "app/ILog.h"
#include "download/DownloadError.h"
#include "download/IDownloader.h"

void VerifyRepairLoop::Reset() {
    repairing = false;
    verifying = false;
    repairs.Reset();
}

void VerifyRepairLoop::VerifyWhenIdle() {
    bool ownVerification = false;
    while (VerifyOnce(&ownVerification)) {
        // Repairs are under way; if they all ended while the file was read, verify again.
    }
}

bool VerifyRepairLoop::VerifyOnce(bool* ownVerification) {
    {
        std::lock_guard<std::recursive_mutex> lock(host.Lock());
        if (*ownVerification) verifying = false;
        *ownVerification = false;
        if (!host.Links().AllEnded() || host.RangesWaiting() || repairs.AnyWaiting() ||
            !host.Running() || verifying)
            return false;
        verifying = true;
        *ownVerification = true;
    }
    // Verification reads the whole file; no transfer is running, so the lock is free
    // for the progress readers meanwhile.
    bool started = false;
    bool unrepairable = false;
    int result = CheckHash(&started, &unrepairable);
    int done, all;
    host.Counters(&done, &all);
    if (result == 1) {
        WriteLog("Download_CheckFinish : Finish download.\n");
        host.EndDownload(kDownloadFinished, -1, done, all);
        return false;
    }
    if (result != 0 || !started || unrepairable) {
        WriteLog("Download_CheckFinish : the file does not verify and cannot be repaired.\n");
        host.EndDownload(kDownloadFailed, repairing ? RepairFailError : CheckHashError, done, all);
        return false;
    }
    return true;
}

void VerifyRepairLoop::VerifyAtEnd() {
    {
        std::lock_guard<std::recursive_mutex> lock(host.Lock());
        // A verification on a link's thread ends the download itself; a second one beside
        // it would hold the file open while the first gives it its final name.
        if (verifying) return;
        verifying = true;
    }
    if (host.Concluded()) return;
    int result = CheckHash();
    int done, all;
    host.Counters(&done, &all);
    if (result == 1) {
        host.EndDownload(kDownloadFinished, -1, done, all);
        return;
    }
    WriteLog("Download_Dispatch : CheckHash download failed.\n");
    host.EndDownload(kDownloadFailed, host.HasError() ? -1 : CheckHashError, done, all);
}

int VerifyRepairLoop::CheckHash(bool* repairsStarted, bool* unrepairable) {
    int64_t size = host.FileSize();
    // Repaired chunks were written after their early digests were taken.
    ChunkVerdict verdict = verification.Check(!repairing);
    RepairOutcome repaired =
        repairs.RepairChunks(verdict.badChunks, size, [&](int64_t start, int64_t end) {
            std::lock_guard<std::recursive_mutex> lock(host.Lock());
            return host.Running() && RepairData(start, end) == S_OK;
        });
    if (repaired.started) repairing = true;
    if (repairsStarted) *repairsStarted = repaired.started;
    if (unrepairable) *unrepairable = repaired.missing;
    return verdict.result < 0 ? E_FAIL : verdict.result;
}

HRESULT VerifyRepairLoop::RepairData(int64_t start, int64_t end) {
    std::lock_guard<std::recursive_mutex> lock(host.Lock());
    // Damage may be spread over hundreds of chunks: their repairs take turns on as many
    // links as the download planned, never a thread and a connection each at once.
    if (host.Links().Busy() >= host.LinksPlanned()) {
        repairs.Wait(start, end);
        WriteLog("Download_RepairData : waits for a free link, start(%d), end(%d).\n",
                 static_cast<int>(start), static_cast<int>(end));
        return S_OK;
    }
    return StartRepair(start, end);
}

bool VerifyRepairLoop::StartWaitingRepair() {
    // A repair that finds no mirror now is found again by the next verification.
    int64_t start = 0, end = 0;
    if (!repairs.TakeWaiting(&start, &end)) return false;
    StartRepair(start, end);
    return true;
}

HRESULT VerifyRepairLoop::StartRepair(int64_t start, int64_t end) {
    std::lock_guard<std::recursive_mutex> lock(host.Lock());
    MirrorTarget target = RepairPlanner::Target(host.Links(), host.Mirrors(), start, end);
    if (target.url.empty()) {
        WriteLog("Download_RepairData : GetBestURL error, start(%d), end(%d).\n",
                 static_cast<int>(start), static_cast<int>(end));
        host.SetRepairUrl(std::string());
        return E_INVALIDARG;
    }
    host.SetRepairUrl(target.url);
    LinkItem& link = host.Links().Add(target.url, start, end, 0);
    WriteLog("Download_RepairData : GetBestURL Info, start(%d), end(%d), ID(%d).\n",
             static_cast<int>(start), static_cast<int>(end), link.id);
    return host.BeginLink(link) == S_OK ? S_OK : E_INVALIDARG;
}
