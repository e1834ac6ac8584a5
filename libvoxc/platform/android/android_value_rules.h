#pragma once
// The value rules of the Android library's resource classes: a constant becomes the code of its
// resource number in the application's R class, and the resource it names lands in the output.
#include <map>
#include <string>

#include "enter/value_output_rule.h"

namespace voxc {

// A resource file of the "res" search scope, copied once into one resource folder ("drawable",
// "drawable-xxhdpi", "anim", "xml"); a value beginning with "@" names a resource the app has already.
class ResFileOutputRule : public ValueOutputRule {
public:
    // `kind` is the R class member ("drawable"); a nine-patch image keeps ".9.png" whole when the
    // kind has them.
    ResFileOutputRule(std::string folder, std::string kind, bool ninePatches)
        : folder_(std::move(folder)), kind_(std::move(kind)), ninePatches_(ninePatches) {}
    ExprPtr convertValue(const ConstValue& value, const ValueRuleContext& where) override;

private:
    std::string folder_, kind_;
    bool ninePatches_;
    std::map<std::string, std::string> names_;  // found path → resource name
};

// A text of the default locale's strings.xml, named by its variable or shared by equal texts.
class ResStringOutputRule : public ValueOutputRule {
public:
    ExprPtr convertValue(const ConstValue& value, const ValueRuleContext& where) override;
};

// A style the app or the platform defines, by name.
class ResThemeOutputRule : public ValueOutputRule {
public:
    ExprPtr convertValue(const ConstValue& value, const ValueRuleContext& where) override;
};

}  // namespace voxc
