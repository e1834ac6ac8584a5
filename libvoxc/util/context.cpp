/*
 * Builds a context that already holds Options, either the caller's object or a default one for
 * null, and defines the Options accessor.
 */
#include "util/context.h"

#include "util/options.h"

namespace voxc {

ContextPtr Context::create(std::shared_ptr<Options> options) {
    ContextPtr context(new Context());
    context->put<Options>(options ? std::move(options) : std::make_shared<Options>());
    return context;
}

std::shared_ptr<Options> Options::instance(const ContextPtr& context) { return Context::instance<Options>(context); }

}  // namespace voxc
