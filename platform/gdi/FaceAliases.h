// The font configuration of the stand-in: the system's fontconfig setup plus the
// rules of face-aliases.conf, which map the Windows face names that programs ask for
// to installed fonts. It is a configuration of our own, so the system's files stay as
// they are and a reload of the system's configuration cannot drop the rules.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

namespace platform {
namespace gdi {

class FaceAliases {
public:
    // The configuration, built on first use; null when fontconfig cannot load one.
    static FcConfig* Config();
    // Makes the calling thread's default Pango font map use Config(), so layouts and
    // GTK widgets created on this thread afterwards see the aliases. Idempotent.
    static void UseOnThisThread();
    // The family of the installed font that text in `face` is drawn with, for `sample`
    // (a character the font must have); empty when none has it.
    static std::string Resolve(const std::string& face, char32_t sample);
};

}  // namespace gdi
}  // namespace platform
