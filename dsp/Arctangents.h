#pragma once

// Float arctangents of a run of values, four at a time in vector lanes. Each
// result has the bits the C library's atanf gives on this platform for the same
// input (the test compares every float, under flush-to-zero too): the same
// reduction to five ranges and the same polynomial, with every range worked out
// in every lane and the right one kept, so a cart's output does not change.
// out may be in.
void arctangents (int n, const float* in, float* out) noexcept;

// Both builds, for the tests: four lanes run anywhere, eight need AVX2.
void arctangentsInFourLanes (int n, const float* in, float* out) noexcept;
void arctangentsInEightLanes (int n, const float* in, float* out) noexcept;
bool canRunEightLanes() noexcept;
