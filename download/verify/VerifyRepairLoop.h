// Verifies the finished file and, where chunks are damaged, fetches them again, until the
// file verifies or a chunk cannot be repaired; then it ends the download. Owned by the
// download it checks (the host), which outlives it and whose lock guards its state.
#pragma once

#include "download/DownloadItem.h"
#include "download/verify/IVerifyHost.h"
#include "download/schedule/RepairPlanner.h"
#include "download/verify/Verification.h"

#include <atomic>
#include <cstdint>
#include <vector>

class VerifyRepairLoop {
public:
    explicit VerifyRepairLoop(IVerifyHost& host) : host(host) {}
    VerifyRepairLoop(const VerifyRepairLoop&) = delete;
    VerifyRepairLoop& operator=(const VerifyRepairLoop&) = delete;

    // A new attempt: no verification runs, nothing is repaired or waits for repair.
    void Reset();
    // Digests of the chunks written from now on; see Verification.
    void Begin(const DownloadItem& item, const std::vector<bool>& kept) {
        verification.Begin(item, kept);
    }
    void OnWritten(int64_t offset, int64_t size) { verification.OnWritten(offset, size); }
    void Stop() { verification.Stop(); }
    // Ends the digest thread and waits until it has closed the file.
    void Release() { verification.Release(); }
    bool Repairing() const { return repairing; }

    // After a link ended: verifies once no transfer runs, and again while the repairs
    // this started have all ended before it finished reading.
    void VerifyWhenIdle();
    // After the dispatcher's last pass: verifies and reports unless the download ended.
    void VerifyAtEnd();
    // 1 verified, 0 mismatch, E_FAIL when the file exists but cannot be read.
    // *repairsStarted tells whether repair links were started; *unrepairable whether a
    // damaged chunk could not get one.
    int CheckHash(bool* repairsStarted = nullptr, bool* unrepairable = nullptr);
    // Fetches [start, end] again, at once or, when every planned link is busy, in turn.
    HRESULT RepairData(int64_t start, int64_t end);
    // Starts the next repair that waits for a free link; false when none waits. The
    // host's lock must be held.
    bool StartWaitingRepair();

private:
    // One verification once no transfer runs; false when the download is to wait further.
    bool VerifyOnce(bool* ownVerification);
    // Starts a link that fetches [start, end] again from the best mirror for it.
    HRESULT StartRepair(int64_t start, int64_t end);

    IVerifyHost& host;
    // Under the host's lock.
    bool verifying = false;
    std::atomic<bool> repairing{false};
    RepairPlanner repairs;
    Verification verification;
};
