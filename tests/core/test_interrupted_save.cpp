// Killing the program in the middle of a save leaves each store file old or new, never
// unreadable or half written.
#include "SettingsFixture.h"

#include <QProcess>
#include <random>

namespace {
class InterruptedSaveTest : public SettingsFixture {};

TEST_F(InterruptedSaveTest, EachFileIsEitherOldOrNewAfterAKill)
{
    std::mt19937 random(7);
    for (int attempt = 0; attempt < 12; ++attempt) {
        QProcess writer;
        writer.start(SAVE_LOOP_PROGRAM, {installFolder()});
        ASSERT_TRUE(writer.waitForStarted(10000));
        // Wait for at least one complete save, then kill at a random point of a later one.
        ASSERT_TRUE(writer.waitForReadyRead(30000));
        const int extra = int(random() % 3);
        for (int i = 0; i < extra; ++i)
            writer.waitForReadyRead(30000);
        writer.kill();
        writer.waitForFinished(10000);

        ResetState();
        const DownloadEntries entries = load();
        ASSERT_EQ(entries.size(), 2000) << "attempt " << attempt;
        EXPECT_EQ(entries.first().URL, QString("http://127.0.0.1/file0.zip"));
        EXPECT_FALSE(entries.last().Priority.isEmpty());
        const ProgramState &s = State();
        EXPECT_EQ(s.FileTypeCount, s.TagColor % 100);
        for (int i = 0; i < s.FileTypeCount; ++i)
            EXPECT_EQ(s.FileTypes[i], QStringLiteral(".T%1").arg(i).leftJustified(10));
    }
}
} // namespace
