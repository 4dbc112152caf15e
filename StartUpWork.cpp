// The start-up's two threads, started and joined in one place.
#include "StartUpWork.h"

StartUpWork::StartUpWork(const char* likelySong) : sound_(likelySong) {
    soundThread_ = std::thread([this] { sound_.Run(); });
    picturesThread_ = std::thread([this] { pictures_.Run(); });
}

StartUpWork::~StartUpWork() {
    picturesThread_.join();
    soundThread_.join();
}
