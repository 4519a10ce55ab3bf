/*
 * Keeps the file types in a fixed array of the program state, with the end marker in unused slots
 * and a separate count. Listing stops at the marker while matching goes by the count, so both are
 * set together.
 */
#include "FileTypeTable.h"

#include "core/SettingsValues.h"
#include "core/modDefenitions.h"

void ResetFileTypes()
{
    State().FileTypes.fill(FileTypeEndMarker);
    State().FileTypeCount = 0;
}

void ReplaceAllFileTypes(const QStringList &types)
{
    ProgramState &state = State();
    // Types beyond MaxFileTypeCount are dropped.
    const int count = qMin<int>(types.size(), MaxFileTypeCount);
    state.FileTypes.fill(FileTypeEndMarker);
    for (int i = 0; i < count; ++i)
        state.FileTypes[i] = FixedWidthFileType(types[i]);
    state.FileTypeCount = qint16(count);
}

QStringList ListFileTypes()
{
    QStringList types;
    for (const QString &slot : State().FileTypes) {
        if (slot == FileTypeEndMarker)
            break;
        types.append(slot);
    }
    return types;
}

bool MatchesFileType(const QString &url)
{
    const ProgramState &state = State();
    const int used = qBound(0, int(state.FileTypeCount), MaxFileTypeCount);
    for (int i = 0; i < used; ++i) {
        const QString type = state.FileTypes[i].trimmed();
        // Compares the end of the address: ".zip" is held against its last four characters.
        if (url.right(type.size()).compare(type, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
