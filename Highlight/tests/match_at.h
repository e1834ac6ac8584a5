// Oniguruma's own answer, for tests: its header cannot sit beside GoogleTest's (both declare regex_t).
#pragma once

#include <cstddef>
#include <string_view>

#include "syntax_rule.h"

namespace lumatrace::testing {

// Whether the rule's own matcher matches `line` at byte `at`.
bool matchesAt(const TokenRule& rule, std::string_view line, std::size_t at);

}  // namespace lumatrace::testing
