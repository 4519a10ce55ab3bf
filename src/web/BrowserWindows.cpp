/*
 * Holds one unowned pointer to the program's windows, null until set.
 */
#include "BrowserWindows.h"

namespace {
BrowserWindows *current = nullptr;
}

BrowserWindows *BrowserWindows::get()
{
    return current;
}

void BrowserWindows::set(BrowserWindows *windows)
{
    current = windows;
}
