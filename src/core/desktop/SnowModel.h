// The snow screen saver's flakes, in twips: where each falls, how fast, and how bright.
// Plain logic; the window draws what each step says.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

struct Flake {
    float x = 0;
    float y = 0;
    float speed = 0;
};

class SnowModel {
public:
    static constexpr int FlakeCount = 325;

    // Draws a point in twips with a grey level (0 black to 255 white).
    using DrawPixel = std::function<void(int x, int y, int grey)>;

    SnowModel(int width, int height, uint32_t seed);

    // One step of every flake: erase its old point, move it, draw it anew.
    void step(const DrawPixel &draw);
    // Ten steps, as one tick of the timer does.
    void tick(const DrawPixel &draw);

    static int greyLevel(float speed);

    std::vector<Flake> &flakes() { return m_flakes; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    float random() { return m_unit(m_random); }

    int m_width;
    int m_height;
    std::mt19937 m_random;
    std::uniform_real_distribution<float> m_unit{0.0f, 1.0f};
    std::vector<Flake> m_flakes;
};
