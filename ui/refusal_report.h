#pragma once

#include <QString>

#include "walk.h"

// What the window says when entries keep their old names: how many, and the
// first of them with the reason. For a summary with refused entries.
QString refusalReport(const rescase::WalkSummary& summary);

// Why the root of a case-sensitive file system is not converted.
QString rootRefusalText();
