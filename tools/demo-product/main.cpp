// Stand-in for the product's main executable: records who started it and with which
// arguments and in which folder (in the file named by DEMO_PRODUCT_RECORD), then ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* record = std::getenv("DEMO_PRODUCT_RECORD");
    std::printf("Clipvane demo product started with %d argument(s).\n", argc - 1);
    if (record == nullptr || *record == 0) return 0;
    FILE* out = std::fopen(record, "w");
    if (out == nullptr) return 1;
    const char* home = std::getenv("HOME");
    char cwd[4096] = {};
    if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = 0;
    std::fprintf(out, "uid=%u\ngid=%u\nhome=%s\ncwd=%s\n", static_cast<unsigned>(getuid()),
                 static_cast<unsigned>(getgid()), home ? home : "", cwd);
    for (int i = 1; i < argc; ++i) std::fprintf(out, "arg=%s\n", argv[i]);
    std::fclose(out);
    return 0;
}
