// The setup window's repaint thread draws a frame every 10 ms on the download page;
// these measure the two heavy frames: the download frame (ring and texts) and the
// installation ripple frame (ripple, reveal disc, hand-over through the pipeline).
#include "lang/Language.h"
#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"
#include "setup/DownloadPagePainter.h"
#include "setup/DownloadSpeed.h"
#include "setup/FramePipeline.h"
#include "setup/InstallAnimation.h"
#include "setup/PageLayout.h"
#include "skin/BMData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 622;
constexpr int kHeight = 405;

struct Images {
    BMData plain, finish, emblem, ringEmblem, frameEmblem, closingEmblem;
    Images() {
        plain.Load(191);
        finish.Load(185);
        emblem.Load(190);
        ringEmblem.Load(183);
        frameEmblem.Load(132);
        closingEmblem.Load(133);
    }
    InstallImages Install() const {
        return {ViewOf(plain), ViewOf(finish), ViewOf(emblem), ViewOf(frameEmblem),
                ViewOf(closingEmblem)};
    }
    DownloadImages Download() const { return {ViewOf(plain), ViewOf(emblem), ViewOf(ringEmblem)}; }
};

// Loads the six pictures at the first call and keeps them for the process. Both benchmarks call it
// before they start their FrameClock, so loading is not in the figures.
const Images& PageImages() {
    static Images images;
    return images;
}

// A memory DC with a w x h bitmap, standing in for the painter's buffer.
struct Surface {
    // Initializers run in declaration order: the bitmap needs dc, and old needs both. Reordering
    // the members would use one before it is set.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Milliseconds of wall time per frame, measured over the benchmark's own frames.
struct FrameClock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    void Report(benchmark::State& state, const char* name) {
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // For example, 500 ms over 200 iterations gives 2.5 ms; with no iterations the figure is 0
        // instead of a division by zero.
        double perFrame = state.iterations() ? ms / state.iterations() : 0.0;
        state.counters["ms_per_frame"] = perFrame;
        Figures()[name] = perFrame;  // the last, longest run counts
    }
    // Outlives the benchmark functions so that main can print the figures after the last run; the
    // map orders them by name.
    static std::map<std::string, double>& Figures() {
        static std::map<std::string, double> figures;
        return figures;
    }
};

void BM_DownloadFrame(benchmark::State& state) {
    SelectLanguage(L"Clipvane", 0x0409);
    PageGeometry geometry = PageGeometry::Make(kWidth, kHeight);
    DownloadPagePainter painter(geometry, PageImages().Download());
    Surface buffer, window;
    HFONT font = PageLayout::CreatePageFont(buffer.dc, 14, FontUnit::Pixels, false, L"ArialMT");
    uint32_t received = 1;
    FrameClock clock;
    for (auto _ : state) {
        // Steps 7919 KiB, almost 4 percent of the 200 MiB total, so that the figures differ from
        // one frame to the next. The sum stays below 2^32, and the remainder wraps it: the 26th
        // frame is back at 1,120,257 bytes.
        received = (received + 7919 * 1024) % (200u << 20);
        DownloadFigures figures{DownloadPercentWhole(received, 200u << 20), received, 200u << 20,
                                received / 3};
        benchmark::DoNotOptimize(
            painter.Paint(buffer.dc, buffer.bitmap, figures, font, RGB(25, 140, 229)));
        BitBlt(window.dc, 0, 0, kWidth, kHeight, buffer.dc, 0, 0, SRCCOPY);
    }
    clock.Report(state, "download frame 622 x 405");
    DeleteObject(font);
}
BENCHMARK(BM_DownloadFrame)->Unit(benchmark::kMillisecond);

void BM_RippleFrame(benchmark::State& state) {
    PageGeometry geometry = PageGeometry::Make(kWidth, kHeight);
    InstallAnimation animation(geometry, PageImages().Install());
    FramePipeline pipeline(kWidth, kHeight);
    PixelFrame work(kWidth, kHeight), shown(kWidth, kHeight);
    Surface buffer, window;
    // A made-up clock, moved on 10 ms per frame without sleeping: the benchmark measures the work
    // of a frame, not its pacing. The 600 steps below cover 6 simulated seconds and are not timed.
    DWORD now = 100000;
    // Start with rings of every age and a disc at its 50 percent size.
    for (int i = 0; i < 600; ++i) animation.ComposeRipple(now += 10, 500, work);
    FrameClock clock;
    for (auto _ : state) {
        animation.ComposeRipple(now += 10, 500, work);
        // Both ends of the hand-over are called on this thread, so the figure adds the producer's
        // work and the consumer's.
        pipeline.Publish(work, nullptr);
        pipeline.Consume(shown);
        shown.ToBitmap(buffer.bitmap);
        BitBlt(window.dc, 0, 0, kWidth, kHeight, buffer.dc, 0, 0, SRCCOPY);
    }
    clock.Report(state, "ripple frame 622 x 405");
}
BENCHMARK(BM_RippleFrame)->Unit(benchmark::kMillisecond);

bool SaveFrame(const PixelFrame& frame, const std::string& path) {
    Surface surface;
    frame.ToBitmap(surface.bitmap);
    SelectObject(surface.dc, surface.old);
    bool saved = platform::SaveBitmapPng(surface.bitmap, path.c_str());
    SelectObject(surface.dc, surface.bitmap);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
    return saved;
}

// Takes the bitmap out of the DC while it is saved and puts it back afterwards, because the caller
// paints its next percentage through the same DC.
bool SavePainted(HBITMAP bitmap, HDC dc, HGDIOBJ old, const std::string& path) {
    SelectObject(dc, old);
    bool saved = platform::SaveBitmapPng(bitmap, path.c_str());
    SelectObject(dc, bitmap);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
    return saved;
}

int WritePictures(const std::string& folder) {
    SelectLanguage(L"Clipvane", 0x0409);
    PageGeometry geometry = PageGeometry::Make(kWidth, kHeight);
    DownloadPagePainter painter(geometry, PageImages().Download());
    Surface buffer;
    HFONT font = PageLayout::CreatePageFont(buffer.dc, 14, FontUnit::Pixels, false, L"ArialMT");
    bool ok = true;
    const uint32_t total = 200u << 20;
    for (int percent : {0, 24, 62, 99}) {
        // Computed in double, since the product does not fit 32 bits: 209,715,200 * 62 is over 13
        // billion. For 62 percent the result is 130,023,424.
        uint32_t received = static_cast<uint32_t>(double(total) * percent / 100.0);
        painter.Paint(buffer.dc, buffer.bitmap, {percent, received, total, 1536 * 1024}, font,
                      RGB(25, 140, 229));
        // A failed picture does not stop the rest; ok stays false from then on and makes the exit
        // code 1.
        ok &= SavePainted(buffer.bitmap, buffer.dc, buffer.old,
                          folder + "/download-ring-" + std::to_string(percent) + ".png");
    }
    DeleteObject(font);
    InstallAnimation animation(geometry, PageImages().Install());
    PixelFrame frame(kWidth, kHeight);
    DWORD now = 100000;
    for (int i = 0; i < 400; ++i) animation.ComposeRipple(now += 10, 0, frame);
    ok &= SaveFrame(frame, folder + "/install-ripple.png");
    // Goes on with the same animation and clock, from 104000 to 107000, so time does not jump back
    // between the two pictures.
    for (int i = 0; i < 300; ++i) animation.ComposeRipple(now += 10, 500, frame);
    ok &= SaveFrame(frame, folder + "/install-ripple-reveal-500.png");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Stops one short of the end, so a --write-pictures without a folder is not taken here; it
    // falls through to the benchmark library, which reports it as unrecognized, and the program
    // returns 1.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--write-pictures") == 0) return WritePictures(argv[i + 1]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark left out by a filter has no entry and so no line here.
    for (const auto& figure : FrameClock::Figures())
        std::printf("%s: %.3f ms per frame\n", figure.first.c_str(), figure.second);
    return 0;
}
