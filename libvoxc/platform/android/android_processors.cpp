/*
 * Turns the Android manifest annotations of the source into pieces of manifest text. Processors of
 * the attribute phase mostly store their text on the annotated symbol under a property key, from
 * where the reference analysis routes it; those of the generate phase insert straight into
 * TargetOutput. Methods marked FLAG_COMPILE_TIME take a second path: their text is completed at
 * each call and arrives in processCallSite. Registration at the end ties each processor to an
 * annotation name, and several of these names serve as property keys too.
 */
#include "platform/android/android_processors.h"

#include "annotate/annotation_manager.h"
#include "backend/file_arguments.h"
#include "code/property_values.h"
#include "code/super_chain.h"
#include "enter/target_output.h"
#include "platform/android/android_classes.h"
#include "platform/android/android_processor.h"
#include "platform/android/android_texts.h"
#include "util/name_table.h"
#include "util/string_escapes.h"
#include "util/uri.h"

namespace voxc {

namespace {

// Attaches its text to the symbol under `key`, once per text. Manifest texts are decoded from the
// language's escapes; "导入Java" names a Java package and stays as written.
class RecordValueProcessor : public TextArgumentProcessor {
public:
    // The key is the property the text is stored under, and decode chooses between the decoded and
    // the raw text. One class can thus serve several annotations that differ only in these two
    // points.
    RecordValueProcessor(const ContextPtr& context, NamePtr key, bool decode)
        : TextArgumentProcessor(context, PHASE_ATTRIBUTE), key_(std::move(key)), decode_(decode) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr&) override {
        // A declaration without a symbol has nothing to attach the text to and is passed over
        // without an error.
        if (auto symbol = declarationSymbol(*declaration))
            addPropertyValue(
                *symbol, key_,
                decode_ ? android::decodedText(arguments, names_->arguments) : arguments.text(names_->arguments));
        return 0;
    }

private:
    NamePtr key_;
    bool decode_;
};

// Accepts either a bare permission name or a finished element. It ignores the declaration and
// writes to the output directly, so the permission does not depend on whether the annotated symbol
// is used.
class AddPermissionProcessor : public TextArgumentProcessor {
public:
    explicit AddPermissionProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_GENERATE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>&, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        std::string value = android::decodedText(arguments, names_->arguments);
        // "android.permission.CAMERA" does not contain the element's opening, so it is escaped and
        // wrapped as the android:name of a new element. Text that already contains the opening is
        // inserted unchanged, which lets the author add further attributes such as a maximum SDK
        // version.
        if (value.find("<uses-permission") == std::string::npos)
            value = "<uses-permission android:name=\"" + android::attributeEscaped(value) + "\"/>";
        TargetOutput::instance(context)->permissions.insert(value);
        return 0;
    }
};

// Where a manifest text goes by its "节点": the application element, the manifest element, the
// application's attributes, or the settings of the component that uses the member.
enum class ManifestNode { APPLICATION, MANIFEST, APPLICATION_ATTRIBUTE, COMPONENT_ATTRIBUTE, COMPONENT_CHILD, NONE };

// An empty node means the application element, which is what an annotation without "节点" ends up
// with. An unknown name gives NONE, for which both users of this function record nothing.
ManifestNode manifestNode(const std::string& node) {
    if (node.empty() || node == "default" || node == "application") return ManifestNode::APPLICATION;
    if (node == "manifest") return ManifestNode::MANIFEST;
    if (node == "application.property") return ManifestNode::APPLICATION_ATTRIBUTE;
    if (node == "component.property") return ManifestNode::COMPONENT_ATTRIBUTE;
    if (node == "component.child") return ManifestNode::COMPONENT_CHILD;
    return ManifestNode::NONE;
}

// Has two routes to the same five places. Fixed text is stored on the symbol by process; text with
// placeholders is left to processCallSite, which sees the completed text. A new node has to be
// added to manifestNode, to keyOf and to the switch in processCallSite.
class AddManifestProcessor : public AndroidProcessor {
public:
    explicit AddManifestProcessor(const ContextPtr& context)
        : AndroidProcessor(context, PHASE_ATTRIBUTE, LEVEL_CLASS | LEVEL_METHOD | LEVEL_VARIABLE) {
        parameters_ = {{AnnotationArgType::TEXT, names_->arguments}, {AnnotationArgType::TEXT, names_->node, true}};
    }

    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr&) override {
        auto symbol = declarationSymbol(*declaration);
        if (!symbol) return 0;
        std::string value = android::decodedText(arguments, names_->arguments);
        // A value with "${name}" placeholders is filled in at each call, with that call's arguments.
        if (value.find("${") != std::string::npos) {
            // Only a method has calls that can supply the values, so only a method is flagged. The
            // unfinished text itself is not stored, otherwise the placeholders would end up in the
            // manifest.
            if (symbolAs<MethodSymbol>(symbol)) symbol->flags |= FLAG_COMPILE_TIME;
            return 0;
        }
        // NONE has a null key, so the test keeps text for an unknown node from being stored.
        if (auto key = keyOf(manifestNode(arguments.text(names_->node)))) addPropertyValue(*symbol, key, value);
        return 0;
    }

    // The reference analysis has run by the time calls are lowered, so what it would route goes
    // straight to its place; component settings go to the calling class, which is written later.
    void processCallSite(const std::shared_ptr<MethodTree>&, const std::vector<ConstValue>& arguments,
                         const ContextPtr& context, const std::shared_ptr<MethodInvokeTree>&,
                         const std::shared_ptr<ClassSymbol>& currentClass) override {
        // Arguments come by position here, not by name: the text first, then the node. A first
        // argument that is not constant text leaves nothing to add.
        if (arguments.empty() || !arguments[0].isText()) return;
        std::string value = decodeStringEscapes(arguments[0].text);
        // A node that is absent or not text becomes "", which manifestNode reads as the
        // application element, the same default as in process.
        auto node = manifestNode(arguments.size() > 1 && arguments[1].isText() ? arguments[1].text : "");
        auto output = TargetOutput::instance(context);
        switch (node) {
            case ManifestNode::APPLICATION: output->applicationChildren.insert(value); break;
            case ManifestNode::MANIFEST: output->manifestChildren.insert(value); break;
            case ManifestNode::APPLICATION_ATTRIBUTE: output->applicationAttributes.insert(value); break;
            case ManifestNode::COMPONENT_ATTRIBUTE:
            case ManifestNode::COMPONENT_CHILD:
                // Component settings have no place in TargetOutput, since they belong to one
                // component. Without a calling class there is none to attach them to, and the text
                // is dropped.
                if (currentClass) addPropertyValue(*currentClass, keyOf(node), value);
                break;
            case ManifestNode::NONE: break;
        }
    }

private:
    // Maps a node to the property key used for storing it. The two component keys are also those
    // of the plain component annotations and of the launcher settings, so text from all these
    // sources gathers in the same lists.
    NamePtr keyOf(ManifestNode node) const {
        switch (node) {
            case ManifestNode::APPLICATION: return names_->extraManifest;
            case ManifestNode::MANIFEST: return names_->manifestCustomData;
            case ManifestNode::APPLICATION_ATTRIBUTE: return names_->manifestGlobalAttrs;
            case ManifestNode::COMPONENT_ATTRIBUTE: return names_->manifestComponentAttrs;
            case ManifestNode::COMPONENT_CHILD: return names_->manifestComponentConfig;
            case ManifestNode::NONE: return nullptr;
        }
        // Every enumerator returns above; this line covers the path the compiler still sees after
        // a switch without a default. Leaving the default out lets compilers warn about an
        // enumerator that is not handled.
        return nullptr;
    }
};

// Each call of the method adds its element, with the call's arguments in place of the placeholders.
class VariableManifestProcessor : public TextArgumentProcessor {
public:
    // The annotation's own text is not read in process, which merely flags the method. A
    // declaration that is not a method is ignored.
    explicit VariableManifestProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_ATTRIBUTE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap&,
                    const ContextPtr&) override {
        // The calls are only handed to the processor of a method processed at compile time.
        if (auto method = symbolAs<MethodSymbol>(declarationSymbol(*declaration))) method->flags |= FLAG_COMPILE_TIME;
        return 0;
    }
    void processCallSite(const std::shared_ptr<MethodTree>&, const std::vector<ConstValue>& arguments,
                         const ContextPtr& context, const std::shared_ptr<MethodInvokeTree>&,
                         const std::shared_ptr<ClassSymbol>&) override {
        // Only the first argument counts and there is no node, so the element lands in the
        // application element whatever class makes the call.
        if (!arguments.empty() && arguments[0].isText())
            TargetOutput::instance(context)->applicationChildren.insert(decodeStringEscapes(arguments[0].text));
    }
};

// The text is inserted without escaping because it is meant to be a whole attribute, such as
// android:largeHeap="true"; escaping would turn its own quotes into character references.
class AddManifestApplicationProcessor : public TextArgumentProcessor {
public:
    explicit AddManifestApplicationProcessor(const ContextPtr& context)
        : TextArgumentProcessor(context, PHASE_GENERATE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>&, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        TargetOutput::instance(context)->applicationAttributes.insert(
            android::decodedText(arguments, names_->arguments));
        return 0;
    }
};

// The intent filter that offers the component for viewing, with the filter's own data elements.
std::string viewIntentFilter(const std::vector<std::string>& data) {
    // The tabs match the depth of a filter inside a component: three for the filter, four for its
    // children. The opening tag has none, as whoever writes the text out places the first line.
    std::string out =
        "<intent-filter>\n"
        "\t\t\t\t<action android:name=\"android.intent.action.VIEW\" />\n"
        "\t\t\t\t<category android:name=\"android.intent.category.DEFAULT\" />\n"
        "\t\t\t\t<category android:name=\"android.intent.category.BROWSABLE\" />\n";
    // Only the first line of each entry is indented here; an entry with several lines has to bring
    // the tabs for the others, as the address filter below does with five.
    for (const auto& line : data) out += "\t\t\t\t" + line + "\n";
    return out + "\t\t\t</intent-filter>";
}

// Opens files whose path matches the value's pattern.
class AddManifestFileAssociateProcessor : public TextArgumentProcessor {
public:
    explicit AddManifestFileAssociateProcessor(const ContextPtr& context)
        : TextArgumentProcessor(context, PHASE_ATTRIBUTE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr&) override {
        auto symbol = declarationSymbol(*declaration);
        if (!symbol) return 0;
        // Escaped because it is put between double quotes below, where a quote or ampersand in the
        // pattern would break the XML.
        std::string pattern = android::attributeEscaped(android::decodedText(arguments, names_->arguments));
        // Android combines the data elements of one filter, so the schemes, the MIME type and the
        // path pattern apply together rather than as four separate filters.
        addPropertyValue(*symbol, names_->manifestComponentConfig,
                         viewIntentFilter({"<data android:scheme=\"file\" />", "<data android:scheme=\"content\" />",
                                           "<data android:mimeType=\"*/*\" />",
                                           "<data android:pathPattern=\"" + pattern + "\" />"}));
        return 0;
    }
};

// Opens addresses of the value's scheme, host and path.
class AddManifestUriAssociateProcessor : public TextArgumentProcessor {
public:
    explicit AddManifestUriAssociateProcessor(const ContextPtr& context)
        : TextArgumentProcessor(context, PHASE_ATTRIBUTE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr&) override {
        auto symbol = declarationSymbol(*declaration);
        if (!symbol) return 0;
        Uri uri = Uri::fromString(android::decodedText(arguments, names_->arguments));
        // The host of the authority, without user information and port.
        std::string host =
            uri.authority.substr(uri.authority.find('@') == std::string::npos ? 0 : uri.authority.find('@') + 1);
        // A colon starts the port only if no "]" follows it. "user@host:8080" becomes "host" and
        // "[a::b]:80" becomes "[a::b]", but a bare "[a::b]" stays whole because its last colon
        // lies inside the brackets.
        if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos)
            host.resize(colon);
        std::string data = "<data";
        // Empty parts are left out, so a value with only a scheme gives an element with just
        // android:scheme. The pairs hold references to uri and host, which both outlive the loop.
        for (const auto& [attribute, part] : {std::pair<const char*, const std::string&>{"scheme", uri.scheme},
                                              {"host", host},
                                              {"pathPrefix", uri.path}})
            if (!part.empty())
                data +=
                    std::string("\n\t\t\t\t\tandroid:") + attribute + "=\"" + android::attributeEscaped(part) + "\"";
        // All attributes share a single data element, closed here, so viewIntentFilter receives
        // one entry.
        addPropertyValue(*symbol, names_->manifestComponentConfig, viewIntentFilter({data + " />"}));
        return 0;
    }
};

// The application class: written out even when nothing refers to it.
class ApplicationProcessor : public AndroidProcessor {
public:
    explicit ApplicationProcessor(const ContextPtr& context)
        : AndroidProcessor(context, PHASE_ATTRIBUTE, LEVEL_CLASS), symbols_(SymbolTable::instance(context)) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        auto cls = symbolAs<ClassSymbol>(declarationSymbol(*declaration));
        if (!cls) return 0;
        // Checked before the class is touched: a class that does not extend the library's
        // application class is reported at the annotation's arguments, is not forced into the
        // output, and gives 1 instead of the 0 returned elsewhere.
        if (!classExtends(cls, android::platformClass(*symbols_, android::kApplication))) {
            AnnotationManager::instance(context)->report(arguments.annotation->source, arguments.range,
                                                         "annotation.android.application.err");
            return 1;
        }
        cls->forceOutput = true;
        return 0;
    }

private:
    std::shared_ptr<SymbolTable> symbols_;
};

}  // namespace

// Each processor is one shared instance for all uses of its annotation, so what belongs to a
// single declaration must not be kept in its fields.
void registerAndroidManifestProcessors(AnnotationManager& manager, const ContextPtr& context) {
    auto names = NameTable::instance(context);
    manager.registerProcessor(names->extraPermission, std::make_shared<AddPermissionProcessor>(context));
    manager.registerProcessor(names->extraManifest, std::make_shared<AddManifestProcessor>(context));
    manager.registerProcessor(names->globalApplication, std::make_shared<ApplicationProcessor>(context));
    manager.registerProcessor(names->importJava,
                              std::make_shared<RecordValueProcessor>(context, names->importJava, false));
    manager.registerProcessor(names->androidMutableManifest, std::make_shared<VariableManifestProcessor>(context));
    manager.registerProcessor(names->manifestGlobalAttrs, std::make_shared<AddManifestApplicationProcessor>(context));
    // For these two the annotation name doubles as the property key, so the stored text is found
    // under the name the source used. They decode their text, unlike the Java import above.
    for (const NamePtr& key : {names->manifestComponentAttrs, names->manifestComponentConfig})
        manager.registerProcessor(key, std::make_shared<RecordValueProcessor>(context, key, true));
    manager.registerProcessor(names->manifestFileAssoc, std::make_shared<AddManifestFileAssociateProcessor>(context));
    manager.registerProcessor(names->manifestUriAssoc, std::make_shared<AddManifestUriAssociateProcessor>(context));
}

// Gathers all groups of Android processors behind one call, which the platform strategy makes when
// it registers its annotations; a new group has to be added here to take effect.
void registerAndroidProcessors(AnnotationManager& manager, const ContextPtr& context) {
    registerAndroidManifestProcessors(manager, context);
    registerAndroidFileProcessors(manager, context);
    registerAndroidThemeProcessors(manager, context);
    registerAndroidValueRules(manager);
}

}  // namespace voxc
