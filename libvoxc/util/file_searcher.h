#pragma once
// Finds files that annotations name (libraries, resources, assets).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "util/component.h"
#include "util/context.h"

namespace voxc {

class FileSearcher : public Component {
public:
    // Copies the search prefixes of the scopes "source", "lib", "res" and "assets" from the options.
    explicit FileSearcher(const ContextPtr& context);
    static std::shared_ptr<FileSearcher> instance(const ContextPtr& context);
    std::string getName() const override { return "FileSearcher"; }

    // Tries currentDir/fileName, then fileName as if written in a file inside currentDir (each leading
    // "../" climbs from that file), then each prefix of the scope; answers the path found or "".
    std::string search(const std::string& scope, const std::string& currentDir, const std::string& fileName) const;

private:
    std::map<std::string, std::vector<std::string>> prefixes_;
};

}  // namespace voxc
