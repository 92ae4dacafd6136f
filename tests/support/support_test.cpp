// The clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include "support/clock.h"

TEST(Support, ClockMeasuresIntervals) {
    CClock clock;
    clock.start();
    usleep(20000);
    clock.stop();
    // The 20 ms sleep should read as about 0.02 seconds; the bounds allow for sleeps running late.
    EXPECT_GE(clock.lastInterval(), 0.015);
    EXPECT_LT(clock.lastInterval(), 1.0);
    EXPECT_GE(clock.elapsed(), clock.lastInterval());
}
