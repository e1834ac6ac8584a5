/*
 * Maps a whole file into memory for reading and gives the mapping back; the caller keeps the
 * pointer together with the size, because unmapping needs both.
 */
#include "git/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::git {

bool map_file(const std::string& path, const unsigned char*& data, std::size_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    void* map = MAP_FAILED;
    // An empty file ends here as a failure, because mmap refuses a length of zero.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return false;
    data = static_cast<const unsigned char*>(map);
    size = static_cast<std::size_t>(st.st_size);
    return true;
}

void unmap_file(const unsigned char* data, std::size_t size) {
    if (data) ::munmap(const_cast<unsigned char*>(data), size);
}

}  // namespace vx::git
