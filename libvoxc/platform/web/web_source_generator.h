#pragma once
// Writes the web build: one module per output class, an HTML page per web-page class, and the line map.
#include <memory>
#include <string>

#include "backend/generated_files.h"
#include "enter/platform_hooks.h"
#include "platform/web/js_file_generator.h"
#include "util/context.h"

namespace voxc {

// The page that loads the module of `windowName` and starts it; `head` holds the page's metadata lines,
// each followed by a line break.
std::string htmlPage(const std::string& windowName, const std::string& head);

class WebSourceGenerator : public PlatformCodeGenerator {
public:
    explicit WebSourceGenerator(const ContextPtr& context);
    void generateClass(const std::shared_ptr<ClassTree>& cls) override;
    void finishOutput() override;

private:
    ContextPtr context_;
    GeneratedFiles files_;
};

}  // namespace voxc
