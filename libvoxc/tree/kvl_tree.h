#pragma once
// The layout format's tree: a component (entity) with its class, its 名称 property, its other
// properties and its child components. Nodes are shared, mutable and visited by kind.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "code/const_value.h"
#include "util/name.h"
#include "util/position.h"

namespace voxc {

enum class KVLNodeKind : int32_t { ENTITY = 0, CLASS = 1, PROPERTY = 2, PROPERTY_NAME = 3, PROPERTY_VALUE = 4 };

class KVLNode {
public:
    virtual ~KVLNode() = default;
    virtual KVLNodeKind getKind() const = 0;

    Range range;
};
using KVLNodePtr = std::shared_ptr<KVLNode>;

class KVLClass final : public KVLNode {
public:
    static constexpr KVLNodeKind kKind = KVLNodeKind::CLASS;
    KVLNodeKind getKind() const override { return kKind; }
    NamePtr className;  // dotted when the class was written with its package
};

class KVLPropertyName final : public KVLNode {
public:
    static constexpr KVLNodeKind kKind = KVLNodeKind::PROPERTY_NAME;
    KVLNodeKind getKind() const override { return kKind; }
    NamePtr name;
};

class KVLPropertyValue final : public KVLNode {
public:
    static constexpr KVLNodeKind kKind = KVLNodeKind::PROPERTY_VALUE;
    KVLNodeKind getKind() const override { return kKind; }
    // A text holds what it stands for: the escapes of its literal are decoded.
    ConstValue value;
};

class KVLProperty final : public KVLNode {
public:
    static constexpr KVLNodeKind kKind = KVLNodeKind::PROPERTY;
    KVLNodeKind getKind() const override { return kKind; }
    std::shared_ptr<KVLPropertyName> propName;
    std::shared_ptr<KVLPropertyValue> propValue;  // none when the value was missing or not a constant
    bool isAt = false;                            // written "@名字": a layout property of the parent
};

class KVLEntity final : public KVLNode {
public:
    static constexpr KVLNodeKind kKind = KVLNodeKind::ENTITY;
    KVLNodeKind getKind() const override { return kKind; }
    std::shared_ptr<KVLClass> entityClass;  // none when the class name was missing
    std::shared_ptr<KVLProperty> nameProp;  // the property 名称, kept apart from the others
    std::vector<std::shared_ptr<KVLProperty>> properties;
    std::vector<std::shared_ptr<KVLEntity>> children;
};

// One operation per node kind; a null node answers the empty result without any visit.
template <class R, class P>
class KVLNodeVisitor {
public:
    virtual ~KVLNodeVisitor() = default;

    R visitNode(const KVLNodePtr& node, P p) {
        if (!node) return empty();
        switch (node->getKind()) {
            case KVLNodeKind::ENTITY: return visitEntity(std::static_pointer_cast<KVLEntity>(node), p);
            case KVLNodeKind::CLASS: return visitClass(std::static_pointer_cast<KVLClass>(node), p);
            case KVLNodeKind::PROPERTY: return visitProperty(std::static_pointer_cast<KVLProperty>(node), p);
            case KVLNodeKind::PROPERTY_NAME:
                return visitPropertyName(std::static_pointer_cast<KVLPropertyName>(node), p);
            case KVLNodeKind::PROPERTY_VALUE:
                return visitPropertyValue(std::static_pointer_cast<KVLPropertyValue>(node), p);
        }
        throw std::runtime_error("Unknown KVLNodeKind");
    }

    virtual R visitEntity(const std::shared_ptr<KVLEntity>&, P) { return empty(); }
    virtual R visitClass(const std::shared_ptr<KVLClass>&, P) { return empty(); }
    virtual R visitProperty(const std::shared_ptr<KVLProperty>&, P) { return empty(); }
    virtual R visitPropertyName(const std::shared_ptr<KVLPropertyName>&, P) { return empty(); }
    virtual R visitPropertyValue(const std::shared_ptr<KVLPropertyValue>&, P) { return empty(); }

protected:
    static R empty() {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

}  // namespace voxc
