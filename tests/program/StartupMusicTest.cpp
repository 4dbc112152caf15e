// Start-up with the real audio layer on SDL's dummy driver: the music file in the current folder is played
// when it is there and sound, and a missing, empty or corrupt one leaves a silent program that starts normally.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "Program.h"
#include "audio/engine/AudioObject.h"
#include "forms/ImageComponent.h"
#include "tests/program/ProgramRun.h"
#include "tests/support/ScriptedClock.h"
#include "title/titleunt.h"
#include "ui/game.h"

namespace {

// Builds the whole program once for each state of the music file, checks the audio object, then
// plays a short session from a key in the title window to a click on the close picture. Each round
// puts its file into a fresh temporary folder and makes that the current one before constructing
// the program, because the music is already playing, or given up, when the constructor returns.
enum class MusicFile { Missing, Empty, Corrupt, Present };

struct MusicCase {
    const char* name;
    MusicFile file;
    bool plays;
};

// Puts the case's game.mus into folder.
void Prepare(const QString& folder, MusicFile file) {
    const QString target = folder + "/game.mus";
    switch (file) {
        case MusicFile::Missing:
            return;
        case MusicFile::Empty:
            // Opening for writing is enough to create the file; the temporary QFile closes at the
            // end of the statement and leaves zero bytes.
            QFile(target).open(QIODevice::WriteOnly);
            return;
        case MusicFile::Corrupt: {
            QFile junk(target);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            QByteArray bytes(4096, '\0');
            for (int i = 0; i < bytes.size(); ++i) {
                // A fixed pattern, the same on every run: 7, 138, 13 for i = 0, 1, 2. As 131 is
                // odd, it passes through all 256 byte values before it repeats.
                bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
            }
            junk.write(bytes);
            return;
        }
        case MusicFile::Present:
            ASSERT_TRUE(QFile::copy(QStringLiteral(VEXTIL_MUSIC_FILE), target));
            return;
    }
}

TEST(StartupMusicTest, PlaysTheFileBesideItOrStartsSilentlyWithoutIt) {
    const MusicCase cases[] = {
            {"missing", MusicFile::Missing, false},
            {"empty", MusicFile::Empty, false},
            {"corrupt", MusicFile::Corrupt, false},
            {"present", MusicFile::Present, true},
    };
    const QString startFolder = QDir::currentPath();
    for (const MusicCase& music : cases) {
        SCOPED_TRACE(music.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        Prepare(folder.path(), music.file);
        ASSERT_TRUE(QDir::setCurrent(folder.path()));

        test_support::ScriptedClock clock({99});
        Program program(clock);
        const TAudioObject* audio = program.Form1->AudioObject();
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->GetLength() > 0, music.plays);
        EXPECT_EQ(audio->playState == TAudioEngine::statePlaying, music.plays);
        const int status = RunProgramWith(program, [&] {
            EXPECT_TRUE(program.titlefrm->isVisible());
            EXPECT_FALSE(program.Form1->isVisible());
            QTest::keyClick(program.titlefrm->windowHandle(), Qt::Key_Return);
            EXPECT_TRUE(program.Form1->isVisible());
            QTest::mouseClick(program.Form1->closeimage, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        });
        EXPECT_EQ(status, 0);
        // The form is asked again, since the pointer taken before the run is out of date once the
        // close picture has been clicked.
        EXPECT_EQ(program.Form1->AudioObject(), nullptr);
        // Leaves the temporary folder before it is deleted at the end of the round.
        ASSERT_TRUE(QDir::setCurrent(startFolder));
    }
}

}  // namespace
