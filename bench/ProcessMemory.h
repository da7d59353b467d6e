#pragma once
#include <fstream>
#include <string>

// Resident memory of this process in kB: now ("VmRSS:") or the peak so far ("VmHWM:").
inline long Status(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}

