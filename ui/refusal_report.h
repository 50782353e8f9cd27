#pragma once

#include <QString>
#include <cstddef>

#include "walk.h"

// How many refused entries the report names; a box with more would not fit
// on the screen, and the first ones show what went wrong.
inline constexpr std::size_t kRefusalsListed = 5;

// What the window says when entries keep their old names: how many, and the
// first of them, each path on a line and its reason indented below it. For a
// summary with refused entries.
QString refusalReport(const rescase::WalkSummary& summary);

// Why the root of a case-sensitive file system is not converted.
QString rootRefusalText();
