// The two time stamps of a download list row: added ("date -- time") and attempted ("date - time").
#pragma once

#include <ctime>
#include <string>

std::string AddedStamp(std::time_t when);
std::string AttemptStamp(std::time_t when);
