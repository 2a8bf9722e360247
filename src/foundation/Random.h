#pragma once
// The process's pseudo-random source (one std::mt19937), seedable so tests can repeat a run.

// A non-negative integer in 0 … 2^31 − 1, like random().
int qmRandom();
void qmSeedRandom(unsigned seed);
