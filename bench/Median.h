#pragma once
#include <algorithm>
#include <vector>

// The middle of the timings of several runs: one slow run (a page fault, another program) does not count.
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
