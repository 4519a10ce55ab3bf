#include "modDefenitions.h"

const QString FileTypeEndMarker = QStringLiteral("????????.!");

namespace {
ProgramState &instance()
{
    static ProgramState state;
    return state;
}
}

ProgramState &State()
{
    return instance();
}

void ResetState()
{
    instance() = ProgramState{};
}
