/*
 * Builds the shared record on first use and resets it in place, so references to it stay valid.
 */
#include "modDefenitions.h"

const char *const FileTypeEndMarker = "????????.!";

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
