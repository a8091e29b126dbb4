#!/usr/bin/env python3
"""Writes exact_math_tables.h: the bits of 2/pi, pi/2 split for argument reduction, and the
Taylor coefficients of sin and cos, all from exact integer and rational arithmetic.

Run from this folder: python3 exact_math_tables.py > exact_math_tables.h
"""
from fractions import Fraction

GUARD = 64
BITS = 1600  # bits of 2/pi after the point; the reduction of the largest double needs some 1300


def arctan_inv(n, scale):
    """arctan(1/n) * 2^scale, truncated, by its series in integers (error below 2^-scale * terms)."""
    total, power, k, sign = 0, (1 << scale) // n, 1, 1
    n2 = n * n
    while power:
        total += sign * (power // k)
        power //= n2
        k += 2
        sign = -sign
    return total


def pi_scaled(scale):
    """pi * 2^scale within a few units, by Machin's formula 16 arctan(1/5) - 4 arctan(1/239)."""
    s = scale + GUARD
    return (16 * arctan_inv(5, s) - 4 * arctan_inv(239, s)) >> GUARD


def exact_pi_bounds(scale):
    """Integers lo, hi with lo / 2^scale < pi < hi / 2^scale."""
    p = pi_scaled(scale)
    return p - 8, p + 8


STEPS = 128
POINTS = 104  # up to just above pi/4 * 128


def sin_cos(a):
    """sin a and cos a for 0 <= a < 1 as Fractions within 2^-200, by their Taylor series."""
    sin_sum, cos_sum, term, n = Fraction(0), Fraction(0), Fraction(1), 0
    while n < 2 or abs(term) > Fraction(1, 1 << 200):
        if n % 2 == 0:
            cos_sum += term if n % 4 == 0 else -term
        else:
            sin_sum += term if n % 4 == 1 else -term
        n += 1
        term = term * a / n
        # keep the fractions small: round each term to 2^-260
        term = Fraction(round(term * (1 << 260)), 1 << 260)
    return sin_sum, cos_sum


def main():
    scale = BITS + 128
    lo, hi = exact_pi_bounds(scale)
    pi_lo, pi_hi = Fraction(lo, 1 << scale), Fraction(hi, 1 << scale)

    # 2/pi to BITS bits: both bounds must give the same truncation.
    t1 = (2 * (1 << BITS) * (1 << scale)) // hi
    t2 = (2 * (1 << BITS) * (1 << scale)) // lo
    assert t1 == t2 or t1 + 1 == t2, "pi not known closely enough"
    assert (t2 - t1) == 0 or (t2 & ((1 << 64) - 1)) == 0, "2/pi bits undecided"
    two_over_pi = t1
    assert two_over_pi >> BITS == 0  # 2/pi < 1
    words = BITS // 64
    table = [(two_over_pi >> (BITS - 64 * (j + 1))) & ((1 << 64) - 1) for j in range(words)]

    half_pi = (pi_lo + pi_hi) / 4  # within 2^-(scale-4) of pi/2

    def top_bits(value, nbits):
        """value truncated to its leading nbits significant bits, as a Fraction (value > 0)."""
        e = 0
        while value >= 2:
            value /= 2
            e += 1
        while value < 1:
            value *= 2
            e -= 1
        m = int(value * (1 << (nbits - 1)))
        return Fraction(m, 1 << (nbits - 1)) * Fraction(2) ** e

    # pi/2 = c1 + c2 + c3 + c4 with c1..c3 of 33 bits each, so that k*ci is exact for k < 2^20.
    parts, rest = [], half_pi
    for _ in range(3):
        c = top_bits(rest, 33)
        parts.append(c)
        rest -= c
    c4 = Fraction(float(rest))
    parts += [c4, Fraction(float(rest - c4))]
    for c in parts:
        assert Fraction(float(c)) == c

    hp_hi = float(half_pi)
    hp_mid = float(half_pi - Fraction(hp_hi))
    hp_lo = float(half_pi - Fraction(hp_hi) - Fraction(hp_mid))

    def dd(q):
        h = float(q)
        return h, float(q - Fraction(h))

    fact = [1]
    for n in range(1, 30):
        fact.append(fact[-1] * n)

    out = []
    out.append("// Written by exact_math_tables.py from exact integer arithmetic: do not edit.")
    out.append("#pragma once")
    out.append("#include <cstdint>")
    out.append("")
    out.append("namespace console::exact_tables {")
    out.append("")
    out.append("// The bits of 2/pi after the point, 64 to a word, the first word all zero: bit i of the")
    out.append("// fraction (1 for 2^-1) is in word (i + 63) / 64.")
    out.append(f"constexpr std::uint64_t two_over_pi[{words + 1}] = {{")
    out.append("    0x0000000000000000,")
    for w in table:
        out.append(f"    0x{w:016x},")
    out.append("};")
    out.append("")
    out.append("// pi/2 = half_pi_1 + ... + half_pi_5 within 2^-200, the first three of 33 bits.")
    for i, c in enumerate(parts):
        out.append(f"constexpr double half_pi_{i + 1} = {float(c).hex()};")
    out.append("// pi/2 as three doubles, each the nearest to what the ones before leave.")
    out.append(f"constexpr double half_pi_hi = {hp_hi.hex()};")
    out.append(f"constexpr double half_pi_mid = {hp_mid.hex()};")
    out.append(f"constexpr double half_pi_lo = {hp_lo.hex()};")
    out.append(f"constexpr double two_over_pi_d = {float(1 / half_pi).hex()};")
    out.append("")
    out.append("// 1/n! for n = 0..23 as a pair: the nearest double and the nearest to the rest.")
    out.append("struct Pair {")
    out.append("  double hi, lo;")
    out.append("};")
    out.append("constexpr Pair inverse_factorial[24] = {")
    for n in range(24):
        h, l = dd(Fraction(1, fact[n]))
        out.append(f"    {{{h.hex()}, {l.hex()}}},  // 1/{n}!")
    out.append("};")
    out.append("")
    out.append(f"// sin and cos of k/{STEPS} for k = 0..{POINTS - 1}, each as a pair, from their series.")
    out.append("struct SinCos {")
    out.append("  Pair sin, cos;")
    out.append("};")
    out.append(f"constexpr int table_steps = {STEPS};")
    out.append(f"constexpr SinCos sin_cos[{POINTS}] = {{")
    for k in range(POINTS):
        sv, cv = sin_cos(Fraction(k, STEPS))
        (sh, sl), (ch, cl) = dd(sv), dd(cv)
        out.append(f"    {{{{{sh.hex()}, {sl.hex()}}}, {{{ch.hex()}, {cl.hex()}}}}},  // {k}/{STEPS}")
    out.append("};")
    out.append("")
    out.append("}  // namespace console::exact_tables")
    print("\n".join(out))


if __name__ == "__main__":
    main()
