// Built into the programs and tests of the sanitizer build only.
//
// Mesa unloads its OpenGL driver once the last display that used it is closed, which is
// before LeakSanitizer reports at exit. What the driver keeps for itself then shows up as
// allocated from an "<unknown module>", which no suppression can name, and fails the run.
// Loaded here first and marked never to be unloaded, the driver stays mapped until the
// report, whose stacks then name it (sanitizers/lsan.supp suppresses the driver's own).
#include <dlfcn.h>

namespace {
__attribute__((constructor)) void keepGlDriverLoaded()
{
    dlopen(KV_GL_DRIVER, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
}
} // namespace
