#pragma once
// Sources: a file of the (in-memory) file system, or text held in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/uri.h"

namespace voxc {

class Source;
using SourcePtr = std::shared_ptr<Source>;

class Source {
public:
    virtual ~Source() = default;
    virtual std::string getName() const = 0;
    // Milliseconds since the Unix epoch.
    virtual uint64_t lastModified() const = 0;
    virtual std::string readContent() const = 0;
    virtual Uri getUri() const = 0;
    virtual std::string getPath() const = 0;
    // A tree source is made of child sources that the parser merges into one unit.
    virtual void addChildSource(SourcePtr source) = 0;
    virtual std::vector<SourcePtr> childSources() const = 0;
    virtual int32_t sourceTag() const { return 0; }
};

class FileSource : public Source {
public:
    explicit FileSource(std::string path);
    std::string getName() const override;
    // Throws std::filesystem::filesystem_error ("last_write_time") when the file is missing.
    uint64_t lastModified() const override;
    // Empty when the file cannot be read.
    std::string readContent() const override;
    Uri getUri() const override;
    std::string getPath() const override { return path_; }
    void addChildSource(SourcePtr source) override { children_.push_back(std::move(source)); }
    std::vector<SourcePtr> childSources() const override { return children_; }

private:
    std::string path_;
    std::vector<SourcePtr> children_;
};

class StringSource : public Source {
public:
    StringSource(std::string name, std::string content, Uri uri)
        : name_(std::move(name)), content_(std::move(content)), uri_(std::move(uri)) {}
    std::string getName() const override { return name_; }
    uint64_t lastModified() const override { return 0; }
    std::string readContent() const override { return content_; }
    Uri getUri() const override { return uri_; }
    std::string getPath() const override { return uri_.path; }
    void addChildSource(SourcePtr) override {}
    std::vector<SourcePtr> childSources() const override { return {}; }

private:
    std::string name_, content_;
    Uri uri_;
};

// An in-memory source named by the last path component of the URI text.
SourcePtr defineSource(const std::string& uri, const std::string& content);

}  // namespace voxc
