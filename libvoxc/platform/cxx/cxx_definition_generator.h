#pragma once
// The implementation file of one output class: its own header and the headers of the classes it uses,
// then in its namespace the methods and event dispatchers, the constructor with the member variables'
// initial values, the class's embedded code and the definitions of its static member variables. The
// output-phase annotation processors of the class and its members run here.
#include <memory>

#include "annotate/annotation_manager.h"
#include "platform/cxx/cxx_code_printer.h"
#include "util/context.h"

namespace voxc {

class CxxDefinitionGenerator : public CxxCodePrinter {
public:
    explicit CxxDefinitionGenerator(const ContextPtr& context);

    // Nothing for a class excluded from output.
    void generate(const std::shared_ptr<ClassTree>& cls, CxxGeneratorNode& node);

private:
    void method(const std::shared_ptr<MethodTree>& t, CodeWriter& out);
    void eventBody(const MethodTree& t, CodeWriter& out);
    void constructor(const ClassTree& cls, CodeWriter& out);
    // What an event answers when no handler is bound.
    std::string defaultValue(const TypePtr& type);

    std::shared_ptr<AnnotationManager> annotations_;
};

}  // namespace voxc
