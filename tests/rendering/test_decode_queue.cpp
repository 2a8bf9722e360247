/*
 * Checks how many cores texture decoding may use under a cgroup quota, and how many threads follow
 * from the number of jobs.
 */
#include "rendering/QMTextureDecodeQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DecodeQueueCores, CgroupQuotaLimitsTheCores)
{
    struct Case {
        const char* cpuMax;
        int cores;
        int expected;
    };
    // The quota is divided by the period, rounded up and capped at the given cores: 150000 /
    // 100000 = 1.5 gives 2. Text that is no valid pair of positive numbers sets no limit.
    const std::vector<Case> cases {
        { "max 100000", 8, 8 },
        { "200000 100000", 8, 2 },
        { "150000 100000", 8, 2 }, // a part of a core counts as one
        { "50000 100000", 8, 1 },
        { "1600000 100000", 8, 8 }, // never more than affinity allows
        { "", 8, 8 },
        { "garbage", 8, 8 },
        { "100000x 100000", 8, 8 },
        { "-5 100000", 8, 8 },
        { "100000 0", 8, 8 },
        { "99999999999999999999999 100000", 4, 4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMTextureDecodeQueue::coresUnderCpuMax(c.cpuMax, c.cores), c.expected) << c.cpuMax;
}

TEST(DecodeQueueCores, ThreadsFollowTheUsableCores)
{
    const int cores = QMTextureDecodeQueue::usableCores();
    ASSERT_GE(cores, 1);
    EXPECT_EQ(QMTextureDecodeQueue::defaultThreadCount(1), 0); // one job: decoded in turn
    EXPECT_EQ(QMTextureDecodeQueue::defaultThreadCount(1000), cores < 2 ? 0 : cores);
}
