#include "FileTypeTable.h"

#include "core/settings/SettingsValues.h"
#include "core/text/Text.h"
#include "core/settings/modDefenitions.h"

#include <algorithm>

void ResetFileTypes()
{
    State().FileTypes.fill(FileTypeEndMarker);
    State().FileTypeCount = 0;
}

void ReplaceAllFileTypes(const std::vector<std::string> &types)
{
    ProgramState &state = State();
    const int count = std::min<int>(int(types.size()), MaxFileTypeCount);
    state.FileTypes.fill(FileTypeEndMarker);
    for (int i = 0; i < count; ++i)
        state.FileTypes[size_t(i)] = FixedWidthFileType(types[size_t(i)]);
    state.FileTypeCount = int16_t(count);
}

std::vector<std::string> ListFileTypes()
{
    std::vector<std::string> types;
    for (const std::string &slot : State().FileTypes) {
        if (slot == FileTypeEndMarker)
            break;
        types.push_back(slot);
    }
    return types;
}

bool MatchesFileType(const std::string &url)
{
    const ProgramState &state = State();
    const int used = std::clamp(int(state.FileTypeCount), 0, MaxFileTypeCount);
    const std::string lowerUrl = text::AsciiLower(url);
    for (int i = 0; i < used; ++i) {
        const std::string type = text::AsciiLower(text::Trimmed(state.FileTypes[size_t(i)]));
        if (text::EndsWith(lowerUrl, type))
            return true;
    }
    return false;
}
