#pragma once

#include <cstdint>
#include <string>

namespace vorlitane {

#ifdef _WIN32
// The system's own words for an error number, a system error code or an
// HRESULT (FormatMessageW), without the line break and the final stop that
// Windows ends them with; empty when the system has none.
std::string systemMessage(std::uint32_t number);
#endif

}  // namespace vorlitane
