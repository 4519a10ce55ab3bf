#include "SnowModel.h"

#include "core/settings/SettingsValues.h"

#include <algorithm>
#include <cmath>

SnowModel::SnowModel(int width, int height, uint32_t seed) : m_width(width), m_height(height), m_random(seed)
{
    m_flakes.resize(FlakeCount);
    for (Flake &flake : m_flakes) {
        flake.x = std::floor(random() * float(m_width));
        flake.y = std::floor(random() * float(m_height));
        flake.speed = random() * 20 + 10;
    }
}

int SnowModel::greyLevel(float speed)
{
    return std::min(255, int(RoundHalfEven((double(speed) - 10) * 8)) + 60);
}

void SnowModel::step(const DrawPixel &draw)
{
    for (Flake &flake : m_flakes) {
        int oldX = int(RoundHalfEven(flake.x));
        int oldY = int(RoundHalfEven(flake.y));
        flake.y += flake.speed;
        if (flake.y > float(m_height)) {
            // Starting over erases the corner, not its last point: the last dot of every
            // flake stays, and a thin layer of snow builds up along the bottom.
            flake.y = 0;
            flake.speed = random() * 30 + 5;
            flake.x = std::floor(random() * float(m_width));
            oldX = oldY = 0;
        }
        draw(oldX, oldY, 0);
        // Drawn where the next step will erase it: the nearest whole twip, as above.
        draw(int(RoundHalfEven(flake.x)), int(RoundHalfEven(flake.y)), greyLevel(flake.speed));
    }
}

void SnowModel::tick(const DrawPixel &draw)
{
    for (int i = 0; i < 10; ++i)
        step(draw);
}
