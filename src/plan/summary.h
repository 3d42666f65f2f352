// stagger-plan's summary of a planned fleet.
#pragma once

#include "assign.h"
#include "fleet.h"
#include "plan.h"

#include <cstdio>

// The summary: the fleet, its weights, the peak load and a histogram. False
// when out fails.
bool write_summary(FILE* out, const fleet& names, const fleet_plan& plan);

// The summary of --assign: the fleet as it is and with the map written at
// map_path, over the same start seconds.
bool write_assign_summary(FILE* out, const fleet& names, const assign_plan& plan,
                          const std::string& map_path);
