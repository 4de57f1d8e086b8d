/*
 * Turns the command line into a ServerOptions, handing the text after each --mirror to
 * MirrorSpec::Parse, which cuts it at commas and gives one key and value at a time to
 * ApplyMirrorKey. Both parsers fill a local object and copy it to *out only at the end, so a
 * failed parse leaves the caller's object as it was. The first error stops everything: its message
 * goes into *error and false travels up unchanged. Defaults come from the member initialisers in
 * the header, except the URL path, which is derived once the file is known.
 */
#include "tools/mirror-server/ServerOptions.h"

#include <boost/asio/ip/address_v4.hpp>

namespace mirrorserver {

namespace {

// Only a dotted IPv4 literal parses, so a name such as "localhost" is refused. The error_code
// overload reports bad text through ec instead of throwing.
bool IsLoopbackV4(const std::string& text) {
    boost::system::error_code ec;
    auto address = boost::asio::ip::make_address_v4(text, ec);
    return !ec && address.is_loopback();
}

// Sets the one field that key names. A key given twice is not an error: the later value replaces
// the earlier one.
bool ApplyMirrorKey(const std::string& key, const std::string& value, MirrorSpec* desc,
                    std::string* error) {
    uint64_t number = 0;
    if (key == "addr") {
        // Test mirrors never leave the machine.
        if (!IsLoopbackV4(value)) {
            *error = "addr must be a 127.x.y.z address: " + value;
            return false;
        }
        desc->addr = value;
    } else if (key == "port") {
        // The range is checked on the 64-bit number, before the cast: 65536 would otherwise wrap
        // to port 0.
        if (!ParseUnsigned(value, &number) || number > 65535) {
            *error = "bad port: " + value;
            return false;
        }
        desc->port = static_cast<uint16_t>(number);
    } else if (key == "tls") {
        // Splits at the first colon, so the key path may contain colons but the certificate path
        // may not. Both halves must be non-empty, which lets Tls() judge by certFile alone.
        size_t colon = value.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
            *error = "tls needs CERT:KEY";
            return false;
        }
        desc->certFile = value.substr(0, colon);
        desc->keyFile = value.substr(colon + 1);
    } else if (key == "rate") {
        if (!ParseUnsigned(value, &desc->rate)) {
            *error = "bad rate: " + value;
            return false;
        }
    } else if (key == "fault") {
        if (!FaultSpec::Parse(value, &desc->fault)) {
            *error = "bad fault: " + value;
            return false;
        }
    } else if (key == "flag") {
        desc->flag = value;
    } else if (key == "delay") {
        // The limit of 600000 ms is ten minutes and keeps the cast to int in range.
        if (!ParseUnsigned(value, &number) || number > 600000) {
            *error = "bad delay: " + value;
            return false;
        }
        desc->delayMs = static_cast<int>(number);
    } else if (key == "probe-delay") {
        if (!ParseUnsigned(value, &number) || number > 600000) {
            *error = "bad probe-delay: " + value;
            return false;
        }
        desc->probeDelayMs = static_cast<int>(number);
    } else {
        *error = "unknown mirror key: " + key;
        return false;
    }
    return true;
}

}  // namespace

bool MirrorSpec::Parse(const std::string& text, MirrorSpec* out, std::string* error) {
    MirrorSpec desc;
    size_t start = 0;
    // The <= lets an empty text make one harmless pass. With "port=1,rate=2" (13 characters) start
    // goes 0, 7, 14, and 14 ends the loop.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(start, comma - start);
        // start still points at this item here, so start + 5 is just past "flag=". From
        // "port=0,flag=1,2" the flag becomes "1,2".
        if (item.compare(0, 5, "flag=") == 0) {
            // The health text may itself contain commas: it takes the rest of the description.
            desc.flag = text.substr(start + 5);
            break;
        }
        // Must come before the continue below, or an empty item would be read again forever.
        // Doubled and trailing commas are therefore harmless.
        start = comma + 1;
        if (item.empty()) continue;
        // Only the first '=' separates, so a value such as a redirect URL may contain more of
        // them.
        size_t eq = item.find('=');
        if (eq == std::string::npos) {
            *error = "mirror option without '=': " + item;
            return false;
        }
        if (!ApplyMirrorKey(item.substr(0, eq), item.substr(eq + 1), &desc, error)) return false;
    }
    *out = desc;
    return true;
}

const char* ServerOptions::Usage() {
    return "usage: mirror-server --file PATH [--path /download/NAME] [--ready-file F]\n"
           "                     [--threads N] [--request-log FILE]\n"
           "                     --mirror SPEC [--mirror SPEC ...]\n"
           "SPEC: comma-separated addr=127.x.y.z, port=N, tls=CERT:KEY, rate=BYTES,\n"
           "      fault=KIND, delay=MS, probe-delay=MS (HEAD and /flag.php only),\n"
           "      flag=TEXT (last: it takes the rest, commas too)\n"
           "KIND: none, refuse, 404, 500, wrong-size:N, full, stall-after:N, reset-after:N,\n"
           "      corrupt:OFFSET:LEN, head-hang, ignore-range, redirect:URL, lie-range,\n"
           "      long-body:N, gzip, trickle:BYTES_PER_SECOND\n";
}

bool ServerOptions::Parse(int argc, char** argv, ServerOptions* out, std::string* error) {
    ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Every option takes a value, so this test comes before the name is looked at: an unknown
        // option in last place is reported as missing its value.
        if (i + 1 >= argc) {
            *error = "missing value for " + arg;
            return false;
        }
        std::string value = argv[++i];
        if (arg == "--file") {
            options.file = value;
        } else if (arg == "--path") {
            // An empty value is refused, so an empty urlPath after the loop can only mean that
            // --path was not given.
            if (value.empty() || value[0] != '/') {
                *error = "--path must begin with '/'";
                return false;
            }
            options.urlPath = value;
        } else if (arg == "--ready-file") {
            options.readyFile = value;
        } else if (arg == "--request-log") {
            options.requestLog = value;
        } else if (arg == "--threads") {
            uint64_t n = 0;
            if (!ParseUnsigned(value, &n) || n < 1 || n > 64) {
                *error = "bad --threads: " + value;
                return false;
            }
            options.threads = static_cast<int>(n);
        } else if (arg == "--mirror") {
            MirrorSpec desc;
            if (!MirrorSpec::Parse(value, &desc, error)) return false;
            options.mirrors.push_back(desc);
        } else {
            *error = "unknown option: " + arg;
            return false;
        }
    }
    // Checked after the loop because options may come in any order. An empty --file value counts
    // as missing.
    if (options.file.empty()) {
        *error = "--file is required";
        return false;
    }
    if (options.mirrors.empty()) {
        *error = "at least one --mirror is required";
        return false;
    }
    // "/data/a.bin" gives "/download/a.bin"; a name without a slash is used whole.
    if (options.urlPath.empty()) {
        size_t slash = options.file.find_last_of('/');
        options.urlPath =
            "/download/" + options.file.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    *out = options;
    return true;
}

}  // namespace mirrorserver
