#include "DownloadStamps.h"

namespace {
std::string stamp(std::time_t when, const char *separator)
{
    std::tm local {};
    localtime_r(&when, &local);
    char date[64] = {};
    char time[64] = {};
    std::strftime(date, sizeof date, "%x", &local);
    std::strftime(time, sizeof time, "%X", &local);
    return std::string(date) + separator + time;
}
}

std::string AddedStamp(std::time_t when)
{
    return stamp(when, " -- ");
}

std::string AttemptStamp(std::time_t when)
{
    return stamp(when, " - ");
}
