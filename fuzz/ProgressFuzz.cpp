// The progress block as the offline installer writes it: any bytes, NUL-terminated or
// not, read back through the real shared mapping and parsed into a progress value.
#include "fuzz/FuzzInput.h"
#include "install/ProgressChannel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

struct Block {
    ProgressChannel channel;
    HANDLE writerMapping = nullptr;
    char* writer = nullptr;

    Block() {
        const std::wstring name = L"CvFuzzProgress" + std::to_wstring(getpid());
        fuzz::Check(channel.CreateProgressChannel(name), "the channel opens");
        writerMapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
        fuzz::Check(writerMapping != nullptr, "the installer's side opens");
        writer = static_cast<char*>(
            MapViewOfFile(writerMapping, FILE_MAP_ALL_ACCESS, 0, 0, ProgressChannel::kSize));
        fuzz::Check(writer != nullptr, "the installer's side maps");
    }
    ~Block() {
        UnmapViewOfFile(writer);
        CloseHandle(writerMapping);
    }
};

Block& TheBlock() {
    static Block block;
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    auto value = ParseProgressText(text);
    fuzz::Check(!value || (*value >= 0 && *value <= 1000), "progress stays within 0..1000");

    // The writer fills the whole block (its tail with the input again), so the reader
    // also meets blocks without any NUL.
    Block& block = TheBlock();
    const size_t kSize = ProgressChannel::kSize;
    if (size == 0) std::memset(block.writer, 0, kSize);
    for (size_t at = 0, n = 0; size > 0 && at < kSize; at += n) {
        n = std::min(size, kSize - at);
        std::memcpy(block.writer + at, data, n);
    }
    const std::string read = block.channel.ReadProgressText();
    fuzz::Check(read.size() <= kSize, "the reader stays inside the block");
    fuzz::Check(read.find('\0') == std::string::npos, "the text ends at its NUL");
    fuzz::Check(std::memcmp(read.data(), block.writer, read.size()) == 0,
                "the text is what the installer wrote");
    value = ParseProgressText(read);
    fuzz::Check(!value || (*value >= 0 && *value <= 1000), "block progress stays within 0..1000");
    return 0;
}
