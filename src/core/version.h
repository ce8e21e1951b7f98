// The release of KAVEL, as its programs name it in --version.
#pragma once

#include <string_view>

namespace kavel {

constexpr std::string_view kKavelVersion = "3.00";

}  // namespace kavel
