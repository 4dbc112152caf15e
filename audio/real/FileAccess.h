// Opening the files the layer is given: "\" separators, regular files only, bounded reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vextil::audio {

// A file descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

// The name with every "\" turned into "/", so ".\game.mus" is "./game.mus".
std::string LocalPath(const char* name);

// Opens name for reading when it is a non-empty regular file; sizeBytes receives its size.
UniqueFd OpenRegularFile(const char* name, std::uint64_t& sizeBytes);

// Reads the whole open file of sizeBytes; nothing when it is larger than maxBytes or cannot be read.
std::optional<std::vector<unsigned char>> ReadWholeFile(int fd, std::uint64_t sizeBytes, std::uint64_t maxBytes);

}  // namespace vextil::audio
