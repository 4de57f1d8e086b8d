// The text of face-aliases.conf, compiled in at build time, NUL-terminated.
#pragma once

namespace platform {
namespace gdi {

extern const unsigned char kFaceAliasesConf[];

}  // namespace gdi
}  // namespace platform
