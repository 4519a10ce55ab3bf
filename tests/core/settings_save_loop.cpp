// Saves a large settings store over and over, printing a line after each complete save,
// until it is killed. The interrupted-save test kills it at random moments.
#include "core/AppPath.h"
#include "core/SettingsStore.h"
#include "core/modDefenitions.h"
#include "core/modSaveSettings.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    SetAppPathOverride(folder);
    DownloadEntries rows;
    for (int i = 0; i < 2000; ++i)
        rows.append({"1", QStringLiteral("http://127.0.0.1/file%1.zip").arg(i), "a -- b", ""});
    for (int round = 1;; ++round) {
        State().FileTypeCount = qint16(round % 100);
        State().TagColor = round;
        for (int i = 0; i < State().FileTypeCount; ++i)
            State().FileTypes[i] = QStringLiteral(".T%1").arg(i);
        {
            SettingsStore store(folder);
            rows.last().Priority = QString::number(round);
            SaveDownloadList(store, rows);
            SaveSettings(store);
        }
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}
