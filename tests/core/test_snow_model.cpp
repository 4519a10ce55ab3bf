// The snow screen saver's flakes: where they fall, how bright, and the snow left at the bottom.
#include "core/desktop/SnowModel.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {
struct Pixel {
    int x, y, grey;
};

TEST(SnowModel, StartsWith325FlakesInsideTheScreen)
{
    SnowModel model(28800, 16200, 1);
    ASSERT_EQ(model.flakes().size(), 325u);
    for (const Flake &f : model.flakes()) {
        EXPECT_GE(f.x, 0);
        EXPECT_LT(f.x, 28800);
        EXPECT_GE(f.y, 0);
        EXPECT_LT(f.y, 16200);
        EXPECT_GE(f.speed, 10);
        EXPECT_LT(f.speed, 30);
    }
}

TEST(SnowModel, GreyLevelsFollowSpeed)
{
    EXPECT_EQ(SnowModel::greyLevel(5), 20);
    EXPECT_EQ(SnowModel::greyLevel(35), 255); // 260 is capped
    EXPECT_EQ(SnowModel::greyLevel(10), 60);
    EXPECT_EQ(SnowModel::greyLevel(30), 220);
    EXPECT_EQ(SnowModel::greyLevel(10.0625f), 60); // 0.5 rounds to the even neighbour
}

TEST(SnowModel, AFlakePastTheBottomStartsOverAndLeavesItsLastDot)
{
    SnowModel model(1000, 500, 7);
    Flake &flake = model.flakes()[0];
    flake = {300, 495, 12};
    for (size_t i = 1; i < model.flakes().size(); ++i)
        model.flakes()[i] = {0, 0, 0.0001f}; // the others stay put near the corner
    std::vector<Pixel> drawn;
    model.step([&](int x, int y, int grey) { drawn.push_back({x, y, grey}); });
    // It erased the corner, not its last place at (300, 495), and starts at the top.
    EXPECT_EQ(drawn[0].x, 0);
    EXPECT_EQ(drawn[0].y, 0);
    EXPECT_EQ(drawn[0].grey, 0);
    EXPECT_EQ(flake.y, 0);
    EXPECT_GE(flake.speed, 5);
    EXPECT_LT(flake.speed, 35);
    EXPECT_EQ(drawn[1].y, 0);
    EXPECT_EQ(drawn[1].grey, SnowModel::greyLevel(flake.speed));

    // A flake still above the bottom erases its own last place and moves down.
    flake = {300, 100, 20};
    drawn.clear();
    model.step([&](int x, int y, int grey) { drawn.push_back({x, y, grey}); });
    EXPECT_EQ(drawn[0].x, 300);
    EXPECT_EQ(drawn[0].y, 100);
    EXPECT_EQ(drawn[1].y, 120);
    EXPECT_EQ(drawn[1].grey, 140);
}

TEST(SnowModel, FallingFlakesLeaveNoTrail)
{
    // A screen tall enough that no flake reaches the bottom: every dot drawn is erased
    // again, so only the flakes' present places are lit, whatever their fractional speed.
    SnowModel model(2000, 1000000, 11);
    for (Flake &f : model.flakes())
        f.y = f.y / 1000; // all in the top thousandth, far from the bottom
    std::map<std::pair<int, int>, int> screen;
    const auto draw = [&](int x, int y, int grey) {
        if (grey == 0)
            screen.erase({x, y});
        else
            screen[{x, y}] = grey;
    };
    for (int i = 0; i < 50; ++i)
        model.tick(draw);
    std::set<std::pair<int, int>> flakes;
    for (const Flake &f : model.flakes())
        flakes.insert({int(std::nearbyint(f.x)), int(std::nearbyint(f.y))});
    std::set<std::pair<int, int>> lit;
    for (const auto &[place, grey] : screen)
        lit.insert(place);
    int strays = 0;
    for (const auto &place : lit)
        strays += flakes.count(place) ? 0 : 1;
    EXPECT_EQ(strays, 0);
    EXPECT_EQ(lit.size(), flakes.size());
}

TEST(SnowModel, ATickIsTenSteps)
{
    SnowModel model(1000, 100000, 3);
    const float before = model.flakes()[0].y;
    const float speed = model.flakes()[0].speed;
    int draws = 0;
    model.tick([&](int, int, int) { ++draws; });
    EXPECT_EQ(draws, 325 * 2 * 10);
    EXPECT_FLOAT_EQ(model.flakes()[0].y, before + 10 * speed);
}
} // namespace
