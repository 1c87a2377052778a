#pragma once

// Float sines and cosines of a run of values. Each result has the bits std::sin
// and std::cos (float) give on this platform for the same input (the tests compare
// every float): where the C library runs its build for processors with FMA and
// AVX2, the same reduction and polynomials run here in vector lanes, with the
// fused steps where that build has them; elsewhere, and for inputs of 120 or more
// in size, the library itself is called. out may be in.
void sines (int n, const float* in, float* out) noexcept;
void cosines (int n, const float* in, float* out) noexcept;

// The lanes alone, for the tests.
bool canRunSinesCosinesInLanes() noexcept;
void sinesInLanes (int n, const float* in, float* out) noexcept;
void cosinesInLanes (int n, const float* in, float* out) noexcept;
