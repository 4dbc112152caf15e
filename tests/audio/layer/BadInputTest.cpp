// Files that are no audio, or no file at all: every loader answers with handle 0, quickly, and keeps nothing.
#include "tests/audio/layer/LayerFixture.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

namespace vextil::audio::testing {
namespace {

using namespace std::chrono_literals;

// Checks the real layer against files it must refuse, calls made before start or after release,
// and a start without output. Most tests write their files into the fixture's scratch folder,
// start the layer on SDL's dummy driver and compare the returned handles with 0. Refusals prove
// something only while good input still opens, so several tests open a good file beside the bad
// ones. File permissions are checked in a child process that gives up root, and the last test
// repeats opening and freeing a thousand times.
std::vector<unsigned char> Junk(std::size_t size, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so each run gets the same bytes
    // and a failure can be repeated.
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<unsigned char>(random());
    }
    return bytes;
}

// A wav header claiming about four gigabytes of 16-bit stereo, on a sparse file of that size.
struct BadFile {
    const char* name;
    // Called from the test body, since the scratch folder belongs to the fixture and does not
    // exist yet when the table of cases is built.
    std::function<std::string(LayerTest&, const ScratchDir&)> make;  // returns the name to open
};

// LayerTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BadFileTest : public LayerTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, NeitherLoaderOpensIt) {
    // A layer that is not started answers 0 for good files too, and the checks below would then
    // pass for nothing.
    InitDummy();
    const std::string name = GetParam().make(*this, dir_);
    EXPECT_EQ(BASS_StreamCreateFile(0, name.c_str(), 0, 0, kBassSampleFx), 0u);
    EXPECT_EQ(BASS_MusicLoad(0, name.c_str(), 0, 0, kBassMusicRamp), 0u);
}

// Writes the first bytes of one file to another and leaves the source as it is. The count must not
// exceed the source's size: resize would then lengthen the content with zero bytes instead of
// cutting it.
std::string Prefix(const std::filesystem::path& from, std::size_t bytes, const std::filesystem::path& to) {
    auto content = ReadBytes(from);
    content.resize(bytes);
    WriteBytes(to, content);
    return to.string();
}

INSTANTIATE_TEST_SUITE_P(
        Files, BadFileTest,
        ::testing::Values(
                BadFile{"missing", [](LayerTest&, const ScratchDir& dir) { return (dir / "missing.wav").string(); }},
                BadFile{"emptyName", [](LayerTest&, const ScratchDir&) { return std::string(); }},
                BadFile{"empty",
                        [](LayerTest&, const ScratchDir& dir) {
                            WriteBytes(dir / "empty.wav", {});
                            return (dir / "empty.wav").string();
                        }},
                BadFile{"wavCutInItsHeader",
                        [](LayerTest&, const ScratchDir& dir) {
                            WriteTone(dir / "whole.wav", StreamFormat::Wav, Tone{44100, 2, 4410});
                            // The header is 44 bytes long, so 30 bytes end inside its format chunk
                            // and the data chunk is never reached.
                            return Prefix(dir / "whole.wav", 30, dir / "cut.wav");
                        }},
                BadFile{"oggCutInItsHeader",
                        [](LayerTest&, const ScratchDir& dir) {
                            WriteTone(dir / "whole.ogg", StreamFormat::Ogg, Tone{44100, 2, 4410});
                            return Prefix(dir / "whole.ogg", 100, dir / "cut.ogg");
                        }},
                BadFile{"moduleCutInItsHeader",
                        [](LayerTest&, const ScratchDir& dir) {
                            WriteBytes(dir / "whole.mod", MakeModule(8));
                            return Prefix(dir / "whole.mod", 600, dir / "cut.mod");
                        }},
                BadFile{"noWavFrames",
                        [](LayerTest&, const ScratchDir& dir) {
                            // The header is complete but announces no frames; a file with nothing
                            // to play is refused like a broken one.
                            WriteTone(dir / "silent.wav", StreamFormat::Wav, Tone{44100, 2, 0});
                            return (dir / "silent.wav").string();
                        }},
                BadFile{"junk",
                        [](LayerTest&, const ScratchDir& dir) {
                            // An MPEG audio frame starts with eleven set bits, a pattern that
                            // random bytes show about once in 2048 places, so roughly ten times in
                            // 20000. Finding it once must not be enough to open the file.
                            WriteBytes(dir / "junk.mp3", Junk(20000, 7));
                            return (dir / "junk.mp3").string();
                        }},
                BadFile{"text",
                        [](LayerTest&, const ScratchDir& dir) {
                            const std::string text = "not music at all\n";
                            WriteBytes(dir / "text.mod", {text.begin(), text.end()});
                            return (dir / "text.mod").string();
                        }},
                BadFile{"directory",
                        [](LayerTest&, const ScratchDir& dir) {
                            // Linux lets a folder be opened for reading and fails only when it is
                            // read, so a successful open proves nothing yet.
                            std::filesystem::create_directory(dir / "folder.wav");
                            return (dir / "folder.wav").string();
                        }},
                BadFile{"pathThroughAFile",
                        [](LayerTest&, const ScratchDir& dir) {
                            // The file in the middle of the path is a good module, so a loader
                            // that fell back to it would return a handle and fail the test.
                            WriteBytes(dir / "plain", MakeModule(8));
                            return (dir / "plain" / "song.mod").string();
                        }},
                // A named pipe with no writer would block a reader for ever, and an endless device never ends.
                BadFile{"namedPipe",
                        [](LayerTest&, const ScratchDir& dir) {
                            ::mkfifo((dir / "pipe.wav").c_str(), 0600);
                            return (dir / "pipe.wav").string();
                        }},
                BadFile{"endlessDevice", [](LayerTest&, const ScratchDir&) { return std::string("/dev/zero"); }},
                BadFile{"hugeModuleFile",
                        [](LayerTest&, const ScratchDir& dir) {
                            WriteBytes(dir / "huge.mod", MakeModule(8));
                            // The front of the file is still a good module, so its size of 3 GiB
                            // is the only reason to refuse it. The added part is a hole that takes
                            // no disk space on file systems with sparse files. The ull suffix is
                            // needed because 3 << 30 does not fit a 32-bit int.
                            std::filesystem::resize_file(dir / "huge.mod", 3ull << 30);
                            return (dir / "huge.mod").string();
                        }}),
        [](const auto& info) { return std::string(info.param.name); });

// The child's side of UnreadableFileOpensNeitherWay: in the scratch folder, gives up root for the given user
// (permission bits do not stop root), then opens each file each way; exits with 0 when only the readable ones
// open, else with the sum of the faults, named on stderr.
[[noreturn]] void OpenAsUser(const char* folder, uid_t user, gid_t group) {
    // The files are opened by relative names further down, which work only from inside the folder.
    if (::chdir(folder) != 0) {
        std::fputs("cannot enter the folder\n", stderr);
        // 64 and 65 lie above 15, the largest sum of the fault bits, so a failed set-up cannot be
        // mistaken for a fault. _Exit skips the exit handlers and static destructors the child
        // took over from the test process.
        std::_Exit(64);
    }
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. The first call that fails ends the chain. A child that is not root skips all three
    // and keeps its user.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)) {
        std::fputs("cannot give up root\n", stderr);
        std::_Exit(65);
    }
    // "No sound": the loaders work without a device, and no audio thread starts in the child.
    BASS_Init(0, 44100, 0, nullptr);
    int faults = 0;
    // Notes the fault and goes on, so one run reports them all: if both locked files open, the
    // exit code is 4 + 8 = 12.
    const auto fault = [&faults](int bit, const char* what) {
        std::fprintf(stderr, "%s\n", what);
        faults |= bit;
    };
    // The readable files are the control: a user who could not reach the folder would get 0 for
    // the locked files as well, and the test would pass wrongly.
    if (BASS_StreamCreateFile(0, "readable.wav", 0, 0, kBassSampleFx) == 0) {
        fault(1, "a readable stream does not open: the user cannot reach the folder");
    }
    if (BASS_MusicLoad(0, "readable.mod", 0, 0, kBassMusicRamp) == 0) {
        fault(2, "a readable module does not open: the user cannot reach the folder");
    }
    if (BASS_StreamCreateFile(0, "locked.wav", 0, 0, kBassSampleFx) != 0) {
        fault(4, "an unreadable stream opens");
    }
    if (BASS_MusicLoad(0, "locked.mod", 0, 0, kBassMusicRamp) != 0) {
        fault(8, "an unreadable module opens");
    }
    BASS_Free();
    std::_Exit(faults);
}

// Runs where permissions apply, as root too: the opening is done by a child process that has become nobody.
TEST_F(LayerTest, UnreadableFileOpensNeitherWay) {
    // A copy of a stream and of a module that anyone may read, and one that nobody but root may.
    for (const std::string copy : {"readable", "locked"}) {
        // Mode 0 shuts out the owner too, so the check also holds when the tests do not run as
        // root and the child keeps its user.
        const mode_t mode = copy == "locked" ? 0 : 0644;
        ASSERT_EQ(::chmod(Write(copy + ".wav", StreamFormat::Wav, Tone{44100, 2, 4410}).c_str(), mode), 0);
        ASSERT_EQ(::chmod(WriteModule(copy + ".mod", 8).c_str(), mode), 0);
    }
    // Looked up here: reading the user database is no work for a forked child.
    const passwd* nobody = ::getpwnam("nobody");
    // 65534 is the usual number of nobody on Linux, used when the user database has no such entry.
    const uid_t user = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t group = nobody != nullptr ? nobody->pw_gid : 65534;
    // The child enters the folder before it gives up root, so only the folder's own bits must let the user in.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0711), 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The statement runs in a child process, so the test process keeps its own user and folder.
    // The empty pattern accepts whatever the child writes to stderr; only exit code 0 counts.
    EXPECT_EXIT(OpenAsUser(dir_.path().c_str(), user, group), ::testing::ExitedWithCode(0), "");
}

TEST_F(LayerTest, UnsupportedWaysOfNamingAFileOpenNothing) {
    InitDummy();
    const std::string file = Write("tone.wav", StreamFormat::Wav, Tone{44100, 2, 4410});
    EXPECT_EQ(BASS_StreamCreateFile(0, nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_MusicLoad(0, nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(-1, file.c_str(), 0, 0, 0), 0u) << "memory is not supported";
    EXPECT_EQ(BASS_StreamCreateFile(0, file.c_str(), 44, 0, 0), 0u) << "only whole files";
    // The same file opens when named in the plain way, so the refusals above come from the
    // arguments and not from the file.
    EXPECT_NE(BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0), 0u);
}

TEST_F(LayerTest, WavCutInItsDataPlaysWhatIsThere) {
    InitDummy();
    Write("whole.wav", StreamFormat::Wav, Tone{44100, 2, 4410});
    // 44 header bytes and 1000 frames of two 16-bit samples, 4044 bytes in all, while the header
    // still claims 4410 frames.
    const std::string cut = Prefix(dir_ / "whole.wav", 44 + 1000 * 4, dir_ / "cut.wav");
    const BassHandle stream = BASS_StreamCreateFile(0, cut.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BASS_StreamGetLength(stream), 1000u * 4) << "the length is what decodes, not what the header claims";
}

TEST_F(LayerTest, NothingOpensBeforeInitOrAfterFree) {
    const std::string file = Write("tone.wav", StreamFormat::Wav, Tone{44100, 2, 4410});
    EXPECT_EQ(BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0), 0u);
    InitDummy();
    const BassHandle stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    // The refused second start must leave the first one running: the release below still succeeds,
    // and only the release at the end, with nothing left to free, answers 0.
    EXPECT_EQ(BASS_Init(-1, 44100, 0, nullptr), 0) << "already initialised";
    ASSERT_NE(BASS_Free(), 0);
    EXPECT_EQ(BASS_StreamGetLength(stream), 0u) << "freeing the layer frees its channels";
    EXPECT_EQ(BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_Free(), 0);
}

// Without an output device the layer still opens and measures channels, but nothing plays and nothing moves. An
// output asked for is being opened until it is known that none comes, and BASS_Init answers as for one.
struct NoDevice {
    const char* name;
    // Goes into SDL_AUDIODRIVER, which SDL reads when its audio starts, so the test sets it before
    // BASS_Init.
    const char* driver;
    std::int32_t device;
    // 0 where an output was asked for and could not be had, 1 where device 0, "No sound", was
    // chosen. The channels must behave the same in both cases.
    BassBool initResult;
};

class NoDeviceTest : public LayerTest, public ::testing::WithParamInterface<NoDevice> {};

TEST_P(NoDeviceTest, ChannelsOpenButStaySilentAndStill) {
    const NoDevice& c = GetParam();
    const std::string file = Write("tone.wav", StreamFormat::Wav, Tone{44100, 2, 4410});
    const std::string song = WriteModule("song.mod", 8);
    ::setenv("SDL_AUDIODRIVER", c.driver, 1);
    EXPECT_EQ(BASS_Init(c.device, 44100, 0, nullptr), c.initResult);
    ASSERT_NE(BASS_Start(), 0);
    const BassHandle stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, kBassSampleFx);
    const BassHandle module = BASS_MusicLoad(0, song.c_str(), 0, 0, kBassMusicRamp);
    EXPECT_EQ(BASS_StreamGetLength(stream), 4410u * 4);
    EXPECT_NE(BASS_MusicGetLength(module, -1), 0u);
    EXPECT_NE(BASS_ChannelSetFX(stream, kBassFxParamEq), 0u);
    EXPECT_TRUE(WaitUntil([&] { return BASS_StreamPlay(stream, 0, 0) == 0; })) << "nothing can start without output";
    EXPECT_EQ(BASS_MusicPlay(module), 0);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), 0u);
    EXPECT_EQ(BASS_ChannelGetPosition(module), 0u);
    EXPECT_NE(BASS_ChannelStop(stream), 0);
    EXPECT_NE(BASS_StreamFree(stream), 0);
    EXPECT_NE(BASS_MusicFree(module), 0);
}

INSTANTIATE_TEST_SUITE_P(Outputs, NoDeviceTest,
                         ::testing::Values(NoDevice{"noSuchDriver", "no-such-driver", -1, 1},
                                           NoDevice{"noSuchDevice", "dummy", 99, 1},
                                           NoDevice{"noDeviceNumber", "dummy", -2, 0},
                                           NoDevice{"noSoundChosen", "dummy", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list is what SDL named when the output thread set its audio up: "No sound" alone until then, which no call
// waits for.
TEST_F(LayerTest, DeviceListStartsWithNoSoundAndEnds) {
    ASSERT_NE(BASS_GetDeviceDescription(0), nullptr);
    EXPECT_STREQ(BASS_GetDeviceDescription(0), "No sound");
    InitDummy();
    EXPECT_TRUE(WaitUntil([] {
        BASS_GetDeviceDescription(0);
        return BASS_GetDeviceDescription(1) != nullptr;
    })) << "the dummy driver has one output";
    BassDword count = 1;
    while (count < 64 && BASS_GetDeviceDescription(count) != nullptr) {
        ++count;
    }
    EXPECT_LT(count, 64u) << "the list ends";
    const char* first = BASS_GetDeviceDescription(1);
    const std::string kept = first;
    BASS_GetDeviceDescription(0);
    EXPECT_EQ(std::string(first), kept) << "a text handed out stays valid when the list is read again";
}

// Run under the sanitizers, this shows that opening and freeing keeps nothing behind.
TEST_F(LayerTest, AThousandOpensAndFreesOfGoodAndBadFiles) {
    InitDummy();
    WriteBytes(dir_ / "junk.bin", Junk(3000, 11));
    // An MPEG-1 layer III frame holds 1152 samples per channel, so the tone fills four whole
    // frames. The file must exist before the table below is built, since Prefix cuts its 40 bytes
    // from it.
    WriteTone(dir_ / "whole.mp3", StreamFormat::Mp3, Tone{44100, 2, 1152 * 4});
    struct Item {
        std::string file;
        bool good;
    };
    const std::vector<Item> items{{Write("a.wav", StreamFormat::Wav, Tone{22050, 1, 441}), true},
                                  {Write("a.ogg", StreamFormat::Ogg, Tone{44100, 2, 441}), true},
                                  {Write("a.mp3", StreamFormat::Mp3, Tone{44100, 2, 1152 * 4}), true},
                                  {Write("a.flac", StreamFormat::Flac, Tone{48000, 2, 480}), true},
                                  {WriteModule("a.mod", 2), true},
                                  {(dir_ / "junk.bin").string(), false},
                                  {Prefix(dir_ / "whole.mp3", 40, dir_ / "cut.mp3"), false},
                                  {(dir_ / "missing").string(), false},
                                  {dir_.path().string(), false}};
    int expectedOpened = 0;
    int opened = 0;
    for (int i = 0; i < 1000; ++i) {
        const Item& item = items[static_cast<std::size_t>(i) % items.size()];
        // Nine items, the first five good: 1000 rounds are 111 full turns and one more on the
        // first item, so 111 * 5 + 1 = 556 opens are expected.
        expectedOpened += item.good ? 1 : 0;
        // Nine items divide evenly by three, so half rate always falls on items 0, 3 and 6: the
        // wav, the flac and the cut mp3.
        const BassDword flags = kBassSampleFx | (i % 3 == 0 ? kBassHalfRate : 0);
        if (const BassHandle stream = BASS_StreamCreateFile(0, item.file.c_str(), 0, 0, flags)) {
            BASS_ChannelSetFX(stream, kBassFxParamEq);
            BASS_StreamPlay(stream, 0, 0);
            // Freed straight after the play call, without a stop, so release has to cope with a
            // channel that has just started. Only a free that succeeds is counted.
            opened += BASS_StreamFree(stream) != 0 ? 1 : 0;
        } else if (const BassHandle module = BASS_MusicLoad(0, item.file.c_str(), 0, 0, kBassMusicRamp)) {
            BASS_ChannelSetFX(module, kBassFxParamEq);
            BASS_MusicPlay(module);
            opened += BASS_MusicFree(module) != 0 ? 1 : 0;
        }
    }
    // A bad file that opened would raise the count, and a good one that failed to open or to be
    // freed would lower it.
    EXPECT_EQ(opened, expectedOpened);
}

}  // namespace
}  // namespace vextil::audio::testing
