// The music loop through the real audio layer on the dummy driver: the title timer starts the music again
// once the engine has stopped it at its end, and keeps trying while the file cannot be played.
#include "tests/support/WindowFixture.h"

#include "audio/engine/AudioObject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Writes a mono 16-bit 44100 Hz sine of the given length as a RIFF wave file.
bool WriteWave(const QString& path, int lengthMs) {
    constexpr std::uint32_t kRate = 44100;
    const std::uint32_t frames = kRate * static_cast<std::uint32_t>(lengthMs) / 1000;
    std::vector<std::int16_t> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / kRate));
    }
    QByteArray data;
    const auto put32 = [&data](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) {
            data.append(char((v >> (8 * b)) & 0xFF));
        }
    };
    const auto put16 = [&data](std::uint16_t v) {
        data.append(char(v & 0xFF));
        data.append(char(v >> 8));
    };
    const std::uint32_t bytes = frames * 2;
    data.append("RIFF");
    put32(36 + bytes);
    data.append("WAVEfmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(kRate);
    put32(kRate * 2);  // bytes per second
    put16(2);          // bytes per frame
    put16(16);         // bits per sample
    data.append("data");
    put32(bytes);
    data.append(reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(bytes));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Runs the test in a folder of its own, where the window looks for .\game.mus.
class MusicFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }
    QString MusicPath() const { return folder.filePath(QStringLiteral("game.mus")); }

    QTemporaryDir folder;
    QString previous;
};

}  // namespace

TEST_F(MusicFolder, StartsAgainOnceTheEngineHasStoppedItAtItsEnd) {
    // Long enough that the first check surely comes before the end mark, even on a loaded machine or under a
    // sanitizer; every later step waits for what it needs, with bounds far above the music's length.
    constexpr int kLengthMs = 3000;
    constexpr int kBoundMs = 30000;
    ASSERT_TRUE(WriteWave(MusicPath(), kLengthMs));
    GameWindow game;
    TAudioObject* const audio = game.form.AudioObject();
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->playState, TAudioEngine::statePlaying);
    EXPECT_NEAR(audio->GetLength(), kLengthMs, 2);

    // Well before its end the check leaves the music alone.
    const BassHandle first = audio->channel;
    ASSERT_LT(audio->GetPosition(), kLengthMs / 2);
    game.form.titletimerTimer();
    EXPECT_EQ(audio->channel, first);
    EXPECT_EQ(audio->playState, TAudioEngine::statePlaying);

    ASSERT_TRUE(QTest::qWaitFor([&] { return audio->playState == TAudioEngine::stateEnded; }, kBoundMs));
    game.form.titletimerTimer();
    EXPECT_EQ(audio->playState, TAudioEngine::statePlaying);
    EXPECT_LT(audio->GetPosition(), audio->GetLength() - TAudioEngine::kEndMarginMs);
    // It really plays again: the position moves on from the beginning.
    EXPECT_TRUE(QTest::qWaitFor([&] { return audio->GetPosition() >= 100; }, kBoundMs));
}

TEST_F(MusicFolder, WithoutAPlayableFileEachTickTriesAgain) {
    const struct {
        const char* name;
        QByteArray content;  // empty: no file at all
    } cases[] = {{"missing", QByteArray()}, {"junk", QByteArray(5000, '\x7F')}, {"empty", QByteArray("")}};
    for (const auto& music : cases) {
        SCOPED_TRACE(music.name);
        QFile::remove(MusicPath());
        if (!music.content.isNull()) {
            QFile file(MusicPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(music.content);
        }
        GameWindow game;
        TAudioObject* const audio = game.form.AudioObject();
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->channel, 0u);
        EXPECT_EQ(audio->GetPosition(), 0);
        EXPECT_EQ(audio->GetLength(), 0);
        game.form.titletimerTimer();
        EXPECT_EQ(audio->channel, 0u);

        QFile::remove(MusicPath());
        ASSERT_TRUE(WriteWave(MusicPath(), 2000));
        game.form.titletimerTimer();
        EXPECT_NE(audio->channel, 0u);
        EXPECT_EQ(audio->playState, TAudioEngine::statePlaying);
    }
}
