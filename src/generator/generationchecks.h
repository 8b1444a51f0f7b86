// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "generationrun.h"
#include "pagecodec.h"

namespace vtm {

// The checks before a run, in their fixed order; the first that fails shows its message (or
// asks its question) and gives false. On success `design` holds the template of the run.
bool generationChecksPass(const PlannedRun &run, Prompter &prompter, DocumentOpener &opener,
                          DecodedText *design);

} // namespace vtm
