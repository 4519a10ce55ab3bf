// Typed answers: the leading number and the custom refresh period taken from it.
#include "FuzzRequire.h"
#include "core/text/LeadingNumber.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text = fuzz::textOf(data, size);
    const double value = LeadingNumber(text);
    KV_FUZZ_REQUIRE(std::isfinite(value));
    if (const std::optional<int> seconds = CustomRefreshSeconds(text))
        KV_FUZZ_REQUIRE(*seconds == -1 || (*seconds >= 1 && *seconds <= 3600));
    // Whatever follows the number does not change it.
    if (value != 0)
        KV_FUZZ_REQUIRE(LeadingNumber(text + " trailing words") == value);
    return 0;
}
