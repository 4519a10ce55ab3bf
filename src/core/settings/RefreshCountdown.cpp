/*
 * Builds a countdown of one-second ticks: custom(5) refreshes on the fifth tick.
 */
#include "RefreshCountdown.h"

RefreshCountdown RefreshCountdown::custom(int seconds)
{
    RefreshCountdown countdown;
    countdown.choose(1000, seconds);
    return countdown;
}
