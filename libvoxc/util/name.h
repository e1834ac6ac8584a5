#pragma once
// Interned names: one shared object per distinct text in a context, compared by identity.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "util/hash.h"

namespace voxc {

class Name {
public:
    virtual ~Name() = default;
    virtual const std::string& getString() const = 0;
    virtual std::string toString() const = 0;
    virtual const char* c_str() const = 0;
    // In bytes.
    virtual size_t length() const = 0;
    virtual bool equals(std::string_view text) const = 0;
    virtual uint32_t hashCode() const = 0;
};

class StringName final : public Name {
public:
    explicit StringName(std::string text) : text_(std::move(text)) {}
    const std::string& getString() const override { return text_; }
    std::string toString() const override { return text_; }
    const char* c_str() const override { return text_.c_str(); }
    size_t length() const override { return text_.size(); }
    bool equals(std::string_view text) const override { return text == text_; }
    uint32_t hashCode() const override { return murmurHash2(text_); }

private:
    std::string text_;
};

using NamePtr = std::shared_ptr<const Name>;

// For hash containers keyed by names: hashed by hashCode, equal by identity.
struct NameHash {
    size_t operator()(const NamePtr& n) const { return n ? n->hashCode() : 0; }
};

}  // namespace voxc
