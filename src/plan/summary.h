// stagger-plan's summary of a planned fleet.
#pragma once

#include "fleet.h"
#include "plan.h"

#include <cstdio>

// The summary: the fleet, its weights, the peak load and a histogram. False
// when out fails.
bool write_summary(FILE* out, const fleet& names, const fleet_plan& plan);
