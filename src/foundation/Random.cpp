#include "foundation/Random.h"

#include <random>

namespace {
std::mt19937& generator()
{
    static std::mt19937 engine; // default seed until start-up or a test seeds it
    return engine;
}
} // namespace

int qmRandom()
{
    return static_cast<int>(generator()() >> 1);
}

void qmSeedRandom(unsigned seed)
{
    generator().seed(seed);
}
