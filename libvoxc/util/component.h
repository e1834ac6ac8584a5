#pragma once
// Base of every service held by a compilation context.
#include <string>

namespace voxc {

class Component {
public:
    virtual ~Component() = default;
    // The component's own class name ("Options", "Messages", …).
    virtual std::string getName() const = 0;
};

}  // namespace voxc
