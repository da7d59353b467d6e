#pragma once
#include "settings/Gbk.h"
