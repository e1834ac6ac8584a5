#pragma once
// Where a build's output goes and what the target's processors collect for it, one per context. The
// factory of the platform strategy fills in the paths of its target; the target processors and
// generators add the collections they fill.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "util/component.h"
#include "util/context.h"
#include "util/options.h"

namespace voxc {

class TargetOutput : public Component {
public:
    static std::shared_ptr<TargetOutput> instance(const ContextPtr& context);
    std::string getName() const override { return "TargetOutput"; }

    AndroidAppConfig appConfig;

    // Output paths of the target; a path of another target, or of a build without an output folder, stays
    // empty, and nothing is written there.
    std::string metadataPath, javaSourceDir, resourceDir, assetsDir, libraryDir, nativeLibraryDir, manifestPath;
    std::string cxxSourceDir, cxxLibraryDir;
    std::string webSourceDir, webLibraryDir;

    // Android: the package of the application's resource class R (the launch window's package).
    std::string androidNamespace;
    // Texts of the manifest: attributes of the application element, elements inside it, and elements
    // inside the manifest after it.
    std::set<std::string> applicationAttributes, applicationChildren, manifestChildren;
    // One activity, service or receiver element per class, by the class's full output name.
    struct AndroidComponent {
        std::string tag;  // "activity", "service" or "receiver"
        std::vector<std::string> attributes, children;
    };
    std::map<std::string, AndroidComponent> components;
    // The application's id: the build's package in pinyin initials.
    std::string applicationId;
    // Complete uses-permission elements.
    std::set<std::string> permissions;
    // The android:theme attribute of the application element; empty until a theme is chosen.
    std::string applicationTheme;
    struct AndroidStyle {
        std::string parent;
        std::set<std::string> items;  // complete <item> elements
    };
    std::map<std::string, AndroidStyle> styles;
    // Texts by locale ("" the default one), then by resource name.
    std::map<std::string, std::map<std::string, std::string>> strings;
    // Resource folders of the project that the build uses as they are.
    std::set<std::string> extraResourceDirs;
    // Library files by absolute path, with whether they are only compiled against (not packaged).
    std::map<std::string, bool> libraries;
};

// Sets the paths of the target of `options.platform` below `options.outputDir`: each path is the
// folder's text, "/" and the path's own segments, not normalised (a folder ending in "/" gives "//").
// Without an output folder the paths stay empty rather than naming folders at the file-system root.
void prepareOutputPaths(TargetOutput& output, const Options& options);

// Finds a library file that a build refers to by a path the project does not have.
class AndroidLibResolver {
public:
    virtual ~AndroidLibResolver() = default;
    // The paths that stand for `path`; empty when this resolver knows none.
    virtual std::set<std::string> resolve(const std::string& path) = 0;
};

class DependencyResolver : public Component {
public:
    static std::shared_ptr<DependencyResolver> instance(const ContextPtr& context);
    std::string getName() const override { return "DependencyResolver"; }

    std::unordered_set<std::shared_ptr<AndroidLibResolver>> resolvers;
};

}  // namespace voxc
