#pragma once

#include <cstdint>
#include <string>

#include "core/ProgressSink.h"
#include "descriptors/DescriptorTable.h"
#include "descriptors/TSMFv2_object.h"
#include "pairs/TSymMatrix.h"

namespace korvane {

// The all-pairs loops of an analysis run. Each lays `matrix` out anew for
// `compounds` compounds and stores the distance of every pair i < j. After
// each row i it reports "Calculations in progress ...      " + p + " %" as
// status and p as percent, p = i * 100 / compounds rounded half to even; the
// progress sink may cancel between rows (ECancelled).
//
// Both refuse (std::invalid_argument, with a message for the user) to run on
// descriptor data that has fewer compounds or descriptors than asked for, as
// when an SD file with more records was opened after the descriptors were
// loaded: the missing rows would all look identical.

// SMF distances: Distance(i, j, 1, 0, 0.05) of the loaded matrix.
void SmfDistanceLoop(const TSMFv2_object& smf, std::int32_t compounds, TSymMatrix& matrix,
                     ProgressSink& progress);

// Euclidean distances over descriptors 1..descriptors of the table rows.
void TableDistanceLoop(const DescriptorTable& table, std::int32_t compounds,
                       std::int32_t descriptors, TSymMatrix& matrix, ProgressSink& progress);

// The status text after a row: "Calculations in progress ...      37 %".
std::string CalculationStatus(int percent);

}  // namespace korvane
