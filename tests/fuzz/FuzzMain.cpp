// The libFuzzer entry of one target; KUVO_FUZZ_TARGET names it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kuvo::fuzz::RunOne(KUVO_FUZZ_TARGET, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
