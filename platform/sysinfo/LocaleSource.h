// The system's own locale data: the locale source files that glibc's localedef
// compiles (Debian package "locales", /usr/share/i18n/locales). They are there for
// every locale the system knows, whether or not it was ever generated, and name each
// locale's language and territory in English.
#pragma once

#include <string>

namespace platform {

class LocaleSource {
public:
    // The folder of the source files.
    static std::string Folder();

    // A field of the LC_IDENTIFICATION section ("language", "territory") of the
    // locale named like "ko_KR" or "sr_RS@latin", as UTF-8; empty when the system has
    // no such locale or field.
    static std::string IdentificationField(const std::string& locale, const std::string& field);

    // "<U00E5>" and the like turned into UTF-8.
    static std::string DecodeSymbols(const std::string& text);
};

}  // namespace platform
