#pragma once

// The five vector operations the engine and carts share. Plain loops that the
// compiler vectorises; a count of 0 or less, or a null buffer, does nothing.

inline void vectorAdd (int n, const float* src, float* srcDst) noexcept
{
    if (n <= 0 || src == nullptr || srcDst == nullptr)
        return;

    for (int i = 0; i < n; ++i)
        srcDst[i] = srcDst[i] + src[i];
}

inline void vectorCopy (int n, const float* src, float* dst) noexcept
{
    if (n <= 0 || src == nullptr || dst == nullptr)
        return;

    for (int i = 0; i < n; ++i)
        dst[i] = src[i];
}

inline void vectorMultiplyTo (int n, const float* src, float k, float* dst) noexcept
{
    if (n <= 0 || src == nullptr || dst == nullptr)
        return;

    for (int i = 0; i < n; ++i)
        dst[i] = src[i] * k;
}

inline void vectorMultiply (int n, float* srcDst, float k) noexcept
{
    if (n <= 0 || srcDst == nullptr)
        return;

    for (int i = 0; i < n; ++i)
        srcDst[i] = srcDst[i] * k;
}

inline void vectorClear (int n, float* dst) noexcept
{
    if (n <= 0 || dst == nullptr)
        return;

    for (int i = 0; i < n; ++i)
        dst[i] = 0.0f;
}
