#pragma once
#include <cstdint>
#include <string>

#include "util/position.h"
#include "util/uri.h"

namespace voxc {

struct Diagnostic {
    Uri uri;  // empty for a message without a place
    Range range;
    std::string key;  // catalogue key; empty for a plain message
    std::string message;
    int32_t level = 0;  // a LogLevel, or kLevelFatal

    // The message is not compared.
    bool operator==(const Diagnostic& o) const {
        return uri == o.uri && range == o.range && key == o.key && level == o.level;
    }
};

}  // namespace voxc
