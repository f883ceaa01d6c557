// Numbers as text without the parts of the standard library some compilers lack.
#pragma once

#include <string>

namespace dl {

// The shortest text that reads back as the same float, plain or with an exponent, whichever is
// shorter ("0.5", "360", "1e-05"): what std::to_chars writes for a float.
std::string shortestText(float v);

}  // namespace dl
