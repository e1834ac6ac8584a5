#include "platform/android/android_processors.h"

#include "annotate/annotation_manager.h"
#include "code/property_values.h"
#include "util/name_table.h"

namespace voxc {

namespace {

// Attaches its one text argument ("参数") to the symbol under the annotation's name, once per text.
class RecordValueProcessor : public AnnotationProcessor {
public:
    RecordValueProcessor(const ContextPtr& context, NamePtr annotation)
        : names_(NameTable::instance(context)), annotation_(std::move(annotation)),
          parameters_{{AnnotationArgType::TEXT, names_->arguments}} {}
    int32_t phase() const override { return PHASE_ATTRIBUTE; }
    uint64_t levels() const override { return LEVEL_CLASS | LEVEL_METHOD | LEVEL_VARIABLE; }
    const std::vector<AnnotationParameter>& parameters() const override { return parameters_; }
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr&) override {
        if (auto symbol = declarationSymbol(*declaration))
            addPropertyValue(*symbol, annotation_, arguments.text(names_->arguments));
        return 0;
    }

private:
    std::shared_ptr<NameTable> names_;
    NamePtr annotation_;
    std::vector<AnnotationParameter> parameters_;
};

}  // namespace

void registerAndroidProcessors(AnnotationManager& manager, const ContextPtr& context) {
    auto names = NameTable::instance(context);
    for (const NamePtr& annotation : {names->importJava, names->manifestComponentAttrs, names->manifestComponentConfig})
        manager.registerProcessor(annotation, std::make_shared<RecordValueProcessor>(context, annotation));
}

}  // namespace voxc
