// The playlist that an audio object owns: three string lists, created empty.
#pragma once

#include <string>
#include <vector>

class TPlaylist {
public:
    TPlaylist() = default;

    std::vector<std::string> files;
    std::vector<std::string> titles;
    std::vector<std::string> lengths;
};
