/*
 * Asks Oniguruma directly whether a match starts at exactly one byte, handing it the whole line so
 * lookbehinds still see the preceding text.
 */
#include "match_at.h"

#include <oniguruma.h>

namespace lumatrace::testing {

bool matchesAt(const TokenRule& rule, std::string_view line, std::size_t at) {
    static OnigRegion* region = onig_region_new();
    const auto* subject = reinterpret_cast<const OnigUChar*>(line.data());
    return onig_match(static_cast<OnigRegex>(rule.matcher.get()), subject, subject + line.size(), subject + at, region,
                      ONIG_OPTION_NONE) >= 0;
}

}  // namespace lumatrace::testing
